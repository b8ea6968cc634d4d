#pragma once

// The first row of the preview column: which output is attached and whether it is ready,
// the genlock state, the fixed-output notice, the sync capsule and the Settings button.
// It rebuilds from the published values whenever one of them changes.

#include "mainwindow/column/PreviewColumnServices.h"

#include <QWidget>

class QPushButton;

namespace orvelo {

class StatusSegmentView;
class SyncStatusPill;

class DeviceStatusBar final : public QWidget {
    Q_OBJECT
public:
    explicit DeviceStatusBar(const PreviewColumnServices& services, QWidget* parent = nullptr);

    StatusSegmentView* deviceIndicatorView() const { return deviceIndicator_; }
    StatusSegmentView* genlockView() const { return genlock_; }
    StatusSegmentView* fixedNoticeView() const { return fixedNotice_; }
    SyncStatusPill* syncPill() const { return syncPill_; }
    QPushButton* settingsButton() const { return settingsButton_; }

    // Reads every value afresh; views repaint only where something changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshDeviceIndicator();
    void refreshGenlock();
    void refreshFixedNotice();
    void openDeviceSettings();

    PreviewColumnServices services_;
    StatusSegmentView* deviceIndicator_;
    StatusSegmentView* genlock_;
    StatusSegmentView* fixedNotice_;
    SyncStatusPill* syncPill_;
    QPushButton* settingsButton_;
};

}  // namespace orvelo
