#pragma once

// The right-hand column of the main window, top to bottom: the device status bar, the
// preview block (metrics bar over the picture, shown only when at least 44 points high),
// then the control group of the transport panel and the lower panel, dimmed and inert
// without a current row. The preview block and the control group each carry the mirror lock.

#include "mainwindow/column/PreviewColumnServices.h"

#include <QWidget>

class QVBoxLayout;

namespace orvelo {

class DeviceStatusBar;
class LowerPanel;
class PreviewMetricsBar;
class PreviewPicture;

class PreviewColumn final : public QWidget {
    Q_OBJECT
public:
    explicit PreviewColumn(const PreviewColumnServices& services, QWidget* parent = nullptr);

    DeviceStatusBar* statusBar() const { return statusBar_; }
    QWidget* previewBlock() const { return previewBlock_; }
    QWidget* previewArea() const { return previewArea_; }
    PreviewMetricsBar* metricsBar() const { return metricsBar_; }
    PreviewPicture* picture() const { return picture_; }
    QWidget* controlGroup() const { return controlGroup_; }
    LowerPanel* lowerPanel() const { return lowerPanel_; }

    // The transport panel goes first in the control group; replaces any earlier one.
    void setTransportPanel(QWidget* panel);
    // True while the audio section shows its "SDI audio off" notice.
    bool sdiAudioIsOff() const;

signals:
    // One of the notice's inputs changed: the device audio setting, or the attached
    // device's capabilities, which the player's poll publishes only after start-up.
    void sdiAudioIsOffInputsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshCurrentRow();
    void showPreviewAreaForHeight();

    PreviewColumnServices services_;
    DeviceStatusBar* statusBar_;
    QWidget* previewBlock_;
    QWidget* previewArea_;
    PreviewMetricsBar* metricsBar_;
    PreviewPicture* picture_;
    QWidget* controlGroup_;
    QWidget* controlContent_;
    QVBoxLayout* controlLayout_;
    LowerPanel* lowerPanel_;
    QWidget* transportPanel_ = nullptr;
};

}  // namespace orvelo
