/*
 * Stacks the status bar, the preview block and the control group, and keeps their state in step
 * with the playlist and the settings. The preview block takes the spare height; an event filter
 * watches its size and shows or hides the area inside it. The transport panel is supplied later
 * through setTransportPanel and goes above the lower panel. Playlist signals lead to
 * refreshCurrentRow, which dims the controls while there is no current row.
 */
#include "mainwindow/column/PreviewColumn.h"

#include "mainwindow/column/DeviceStatusBar.h"
#include "mainwindow/column/DeviceStatusRules.h"
#include "mainwindow/column/LowerPanel.h"
#include "mainwindow/column/PreviewColumnLayout.h"
#include "mainwindow/column/PreviewMetricsBar.h"
#include "mainwindow/column/PreviewPicture.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "syncui/MirrorLock.h"
#include "ui/Theme.h"
#include "ui/ViewDimming.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orvelo {

PreviewColumn::PreviewColumn(const PreviewColumnServices& services, QWidget* parent)
    : QWidget(parent), services_(services), statusBar_(new DeviceStatusBar(services, this)),
      previewBlock_(new QWidget(this)), previewArea_(new QWidget(previewBlock_)),
      metricsBar_(new PreviewMetricsBar(services, previewArea_)), picture_(new PreviewPicture(services, previewArea_)),
      controlGroup_(new QWidget(this)), controlContent_(new QWidget(controlGroup_)),
      controlLayout_(new QVBoxLayout(controlContent_)),
      lowerPanel_(new LowerPanel(services.settings, controlContent_)) {
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(kColumnMinimumWidth);

    auto* areaLayout = new QVBoxLayout(previewArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(kPreviewAreaSpacing);
    areaLayout->addWidget(metricsBar_);
    areaLayout->addWidget(picture_, 1);
    // The block takes what the column offers and measures it; the area fills it.
    previewBlock_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The block itself may shrink to nothing; showPreviewAreaForHeight hides its contents before
    // they get too small.
    previewBlock_->setMinimumHeight(0);
    // The area is not in a layout of the block, so this filter is what gives it its geometry.
    previewBlock_->installEventFilter(this);

    controlLayout_->setContentsMargins(0, 0, 0, 0);
    controlLayout_->setSpacing(kColumnSpacing);
    controlLayout_->addWidget(lowerPanel_);
    auto* groupLayout = new QVBoxLayout(controlGroup_);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(controlContent_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kColumnMargin, kColumnMargin, kColumnMargin, kColumnMargin);
    layout->setSpacing(kColumnSpacing);
    layout->addWidget(statusBar_);
    // The sole stretch factor in the column, so extra height goes to the preview and not to the
    // controls.
    layout->addWidget(previewBlock_, 1);
    layout->addWidget(controlGroup_);

    connect(&services_.playlist, &PlaylistManager::currentIndexChanged, this, &PreviewColumn::refreshCurrentRow);
    // The current row can appear, vanish or be replaced while its index stays the same, so the
    // index signal alone is not enough.
    connect(&services_.playlist, &PlaylistManager::itemsChanged, this, &PreviewColumn::refreshCurrentRow);
    // The lock is given the outer controlGroup_, while the dimming acts on controlContent_ inside
    // it, so the two work on different widgets. The status bar gets no lock.
    for (QWidget* controls : {previewBlock_, controlGroup_})
        new MirrorLock(controls, services_.settings, services_.syncEngine, services_.mirror);
    // sdiAudioIsOff is computed on demand and not stored, so listeners have to be told when
    // something it reads changes. This signal and the next one are passed on for that.
    connect(&services_.settings.deviceAudioEnabled, &SettingBase::changed, this,
            &PreviewColumn::sdiAudioIsOffInputsChanged);
    connect(&services_.navigation, &SettingsNavigation::deviceCapabilitiesChanged, this,
            &PreviewColumn::sdiAudioIsOffInputsChanged);
    // The signals report changes only, so the initial dimming has to be set here.
    refreshCurrentRow();
}

// Takes over the panel and deletes the earlier one; nullptr just removes it. Giving the same panel
// again must do nothing, or it would be deleted and then used.
void PreviewColumn::setTransportPanel(QWidget* panel) {
    if (panel == transportPanel_) return;
    delete transportPanel_;
    transportPanel_ = panel;
    if (panel == nullptr) return;
    panel->setParent(controlContent_);
    // Index 0 keeps the transport above the lower panel, which the constructor has already added.
    controlLayout_->insertWidget(0, panel);
    panel->show();
}

bool PreviewColumn::sdiAudioIsOff() const {
    // The namespace prefix is needed: inside the class the bare name finds this member, which
    // takes no arguments.
    return orvelo::sdiAudioIsOff(services_.launchArguments, services_.settings.deviceAudioEnabled.value(),
                                 services_.navigation.deviceSupportsSDIAudio(),
                                 services_.navigation.attachedDeviceName());
}

void PreviewColumn::refreshCurrentRow() {
    setDimmed(controlContent_, "no current row", !services_.playlist.currentItem().has_value(), kNoRowOpacity);
}

// Fits the area to the block and shows it from kPreviewMinimumHeight upwards, that height
// included. The measurement uses the block and not the area, so hiding the area does not alter the
// height being tested and the two cannot flip back and forth.
void PreviewColumn::showPreviewAreaForHeight() {
    const bool tallEnough = previewBlock_->height() >= kPreviewMinimumHeight;
    previewArea_->setGeometry(previewBlock_->rect());
    previewArea_->setVisible(tallEnough);
}

bool PreviewColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewBlock_ && event->type() == QEvent::Resize) showPreviewAreaForHeight();
    // The resize is observed and not consumed, so the block still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void PreviewColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), orveloSurface());
}

}  // namespace orvelo
