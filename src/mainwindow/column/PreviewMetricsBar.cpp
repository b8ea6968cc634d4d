/*
 * Puts the timecode indicator and the playback metrics side by side on a translucent rounded bar
 * and keeps the metrics current. Changes in the player, the playlist and two output settings all
 * lead to the same refresh, which reads its inputs anew and hands the metrics view a complete
 * model. The bar keeps no copy of those values, so the order in which the signals arrive does not
 * matter. The indicator is given the same services and follows its own sources.
 */
#include "mainwindow/column/PreviewMetricsBar.h"

#include "mainwindow/RowOnAir.h"
#include "mainwindow/column/ColumnPainting.h"
#include "mainwindow/column/PlaybackMetricsView.h"
#include "mainwindow/column/TCOutputsIndicator.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orvelo {
namespace {

constexpr int kInsetX = 10;
constexpr int kInsetY = 4;
constexpr int kMetricsSpacing = 10;
constexpr double kBarCornerRadius = 6;

}  // namespace

PreviewMetricsBar::PreviewMetricsBar(const PreviewColumnServices& services, QWidget* parent)
    : QWidget(parent), services_(services), indicator_(new TCOutputsIndicator(services, this)),
      metrics_(new PlaybackMetricsView(this)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInsetX, kInsetY, kInsetX, kInsetY);
    layout->setSpacing(kMetricsSpacing);
    layout->addWidget(indicator_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which holds the indicator at the left edge and the
    // metrics at the right.
    layout->addStretch(1);
    layout->addWidget(metrics_, 0, Qt::AlignVCenter);

    VideoPlayer& player = services_.player;
    // The braced list needs one common pointer type, so a signal with different parameters cannot
    // join it and needs its own connect.
    for (auto signal : {&VideoPlayer::deviceMetricsChanged, &VideoPlayer::playbackStateChanged,
                        &VideoPlayer::isFileLoadedChanged, &VideoPlayer::clipInFlightChanged})
        connect(&player, signal, this, &PreviewMetricsBar::refresh);
    connect(&services_.playlist, &PlaylistManager::currentIndexChanged, this, &PreviewMetricsBar::refresh);
    connect(&services_.playlist, &PlaylistManager::itemsChanged, this, &PreviewMetricsBar::refresh);
    connect(&services_.settings.outputMode, &SettingBase::changed, this, &PreviewMetricsBar::refresh);
    connect(&services_.settings.defaultOutputFormat, &SettingBase::changed, this, &PreviewMetricsBar::refresh);
    // The connections report later changes only, so the first model has to be set here.
    refresh();
}

void PreviewMetricsBar::refresh() {
    const VideoPlayer& player = services_.player;
    const DeviceMetrics& device = player.deviceMetrics();
    const std::optional<PlaylistItem> current = rowOnAir(services_.playlist, player);
    // Without a row on air the clip's frame rate is passed as 0.0, so refresh also works with an
    // empty playlist.
    const MetricsInputs inputs = metricsInputs(
        player.isFileLoaded(), player.playbackState(), device.deviceFPS, current ? current->fileInfo.frameRate : 0.0,
        services_.settings.outputMode.value(), services_.settings.defaultOutputFormat.value());
    metrics_->setModel(
        {fpsReadout(inputs, device.deviceFPS, device.deviceSmoothness), metricsGauges(inputs.loaded, device)});
}

void PreviewMetricsBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor surface = orveloSurface();
    surface.setAlphaF(0.5f);
    paintRoundedFill(painter, QRectF(rect()), kBarCornerRadius, surface);
}

}  // namespace orvelo
