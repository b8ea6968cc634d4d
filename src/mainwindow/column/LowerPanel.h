#pragma once

// The panel under the transport: the quick jumps and the transition row, a separator, then
// the bookmark list beside the audio section (meters over the clip volume row). Its height
// follows the interface scale; the views it holds are given to it by the window.

#include "settings/SettingsEnums.h"

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace orvelo {

class AppSettings;

class LowerPanel final : public QWidget {
    Q_OBJECT
public:
    explicit LowerPanel(AppSettings& settings, QWidget* parent = nullptr);

    // Each slot takes the view (the panel becomes its parent) and replaces any earlier one.
    void setJumpsRow(QWidget* view);
    void setTransitionRow(QWidget* view);
    void setBookmarksSection(QWidget* view);
    void setMetersView(QWidget* view);
    void setVolumeRow(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyScale();
    void placeSplit();
    void fill(QWidget*& slot, QBoxLayout* layout, int index, QWidget* view);

    AppSettings& settings_;
    QHBoxLayout* topRow_;
    QWidget* bookmarksArea_;
    QWidget* audioArea_;
    QVBoxLayout* bookmarksLayout_;
    QVBoxLayout* audioLayout_;
    QWidget* jumps_ = nullptr;
    QWidget* transition_ = nullptr;
    QWidget* bookmarks_ = nullptr;
    QWidget* meters_ = nullptr;
    QWidget* volume_ = nullptr;
};

}  // namespace orvelo
