#pragma once

// The countdown preview window, opened from the Countdown settings (or at launch by
// "-ORVELOOpenCountdownPreview") to judge the look while editing. Showing it again raises
// the open one; closing it forgets the window and changes no setting.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace orvelo {

class AppSettings;
class CountdownEngine;
class UserDefaults;

class CountdownPreviewWindowController final : public QObject {
    Q_OBJECT
public:
    static inline const QString kFrameKey = QStringLiteral("CountdownPreviewWindow");
    static constexpr QSize kInitialSize{440, 300};
    static constexpr QSize kMinimumSize{320, 240};

    CountdownPreviewWindowController(CountdownEngine& engine, AppSettings& settings, UserDefaults& store,
                                     QObject* parent = nullptr);
    ~CountdownPreviewWindowController() override;

    // Opens the window, or raises and activates the open one.
    void show();
    QWidget* window() const { return window_; }

private:
    QWidget* makeWindow();

    CountdownEngine& engine_;
    AppSettings& settings_;
    UserDefaults& store_;
    QPointer<QWidget> window_;
};

}  // namespace orvelo
