#pragma once

// The capsule above the preview picture: the timecode-output indicator on the left, the
// playback metrics on the right. It reads only the player's published values, the current
// row's clip rate and the two output settings.

#include "mainwindow/column/PreviewColumnServices.h"

#include <QWidget>

namespace orvelo {

class PlaybackMetricsView;
class TCOutputsIndicator;

class PreviewMetricsBar final : public QWidget {
    Q_OBJECT
public:
    explicit PreviewMetricsBar(const PreviewColumnServices& services, QWidget* parent = nullptr);

    TCOutputsIndicator* indicator() const { return indicator_; }
    PlaybackMetricsView* metricsView() const { return metrics_; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewColumnServices services_;
    TCOutputsIndicator* indicator_;
    PlaybackMetricsView* metrics_;
};

}  // namespace orvelo
