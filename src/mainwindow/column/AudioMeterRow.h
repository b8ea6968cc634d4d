#pragma once

// The meter row: the dB scale and sixteen peak meters, painted together in one pass. Each
// bar is its channel's mute switch (a click toggles the mute in the engine) and carries its
// help text; timecode channels are drawn hatched with a vertical label. It repaints on each
// level update (about 30 a second), on a mute change and on a change of the LTC settings;
// the pointer's channel goes to the shared view state. Takes no keyboard focus.

#include <QPixmap>
#include <QWidget>

#include "mainwindow/column/AudioMeterGeometry.h"

class QPainter;

namespace orvelo {

class AppSettings;
class AudioMeterState;
class PlaylistViewState;
class VideoPlayer;

class AudioMeterRow final : public QWidget {
    Q_OBJECT
public:
    AudioMeterRow(AudioMeterState& meters, VideoPlayer& player, AppSettings& settings, PlaylistViewState& state,
                  QWidget* parent = nullptr);

    AudioMeterGeometry geometryNow() const;
    QString helpText(int channel) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    double levelOf(int channel) const;
    bool mutedOf(int channel) const;
    double numberLineHeight() const;
    void pointerOver(int channel);
    void paintSegments(QPainter& painter, const QSizeF& size, double dB, bool muted);

    // A programme bar's well with its twenty segments, drawn once all unlit and once all lit
    // for the bar's size and the screen's pixel ratio; each repaint copies the unlit part
    // and the lit part.
    struct SegmentImages {
        QPixmap unlit;
        QPixmap lit;
        QSizeF size;
        qreal pixelRatio = 0;
    };
    const SegmentImages& segmentImages(const QSizeF& size, qreal pixelRatio);

    AudioMeterState& meters_;
    VideoPlayer& player_;
    AppSettings& settings_;
    PlaylistViewState& state_;
    int channelUnderPointer_ = -1;
    SegmentImages segmentImages_;
};

}  // namespace orvelo
