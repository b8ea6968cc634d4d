#pragma once

// The main window's root view, the place of the playlist view: sets the interface scale of
// the whole window and the window's minimum size, which grows with the scale.

#include <QWidget>

namespace orvelo {

class AppSettings;

// Not built yet: holds no playlist view; the window shows its empty surface.
class ContentView final : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppSettings& settings, QWidget* parent = nullptr);

    // 1150 × 520 at scale 1.0, 1293.75 × 520 at 1.25 (rounded up to whole pixels).
    static QSize minimumContentSize(double scale);

private:
    void applyScale();

    AppSettings& settings_;
};

}  // namespace orvelo
