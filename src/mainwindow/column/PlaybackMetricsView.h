#pragma once

// The right-hand part of the metrics bar, painted: the frame-rate readout with its health
// dot, then, while a clip is loaded, the RAM gauge and the device gauge or the
// dropped-frames warning. Each part shows its own help.

#include "mainwindow/column/PlaybackMetricsRules.h"

#include <QWidget>

#include <vector>

namespace orvelo {

struct PlaybackMetricsModel {
    FpsReadout readout;
    MetricsGauges gauges;
    friend bool operator==(const PlaybackMetricsModel&, const PlaybackMetricsModel&) = default;
};

class PlaybackMetricsView final : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackMetricsView(QWidget* parent = nullptr);

    // Repaints only when the model differs from the one shown.
    void setModel(PlaybackMetricsModel model);
    const PlaybackMetricsModel& model() const { return model_; }
    QString helpAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // One drawn piece: a dot, a text, or a bar, with the help of the part it belongs to.
    struct Piece {
        enum class Kind { dot, text, bar } kind;
        QRectF box;
        QColor color;
        QString text;
        bool monospaced = false;
        double fill = 0;
        QString help;
    };
    std::vector<Piece> layoutPieces() const;

    PlaybackMetricsModel model_;
};

}  // namespace orvelo
