#pragma once

// Where the meter row puts things, in points: the scale column, the sixteen bars sharing the
// rest of the width, the channel-number line below each, the twenty segments inside a bar
// and each scale mark's height. Sizes follow the interface scale.

#include <QRectF>

#include <array>

namespace orvelo {

struct AudioMeterGeometry {
    // The row's size, the interface scale and the height of the channel-number line.
    AudioMeterGeometry(double width, double height, double scale, double numberLineHeight);

    double scaleColumnWidth() const { return scaleColumnWidth_; }
    double markLabelWidth() const { return markLabelWidth_; }
    // The drawing height shared by the scale and every bar.
    double barHeight() const { return barHeight_; }
    QRectF scaleArea() const;
    QRectF barRect(int channel) const;
    QRectF numberRect(int channel) const;
    // The channel whose bar holds the point, or −1: a bar is its channel's mute switch.
    int channelAt(QPointF point) const;
    // The channel whose meter (bar or number below it) holds the point, or −1: its help area.
    int meterAt(QPointF point) const;
    // Top of a mark's label row within the scale area: (1 − f(mark)) × H − 5.
    double markOffset(int markDB) const;

    // Segment n (0 at the bottom) of a bar of size w × h, in the bar's own coordinates.
    static QRectF segmentRect(int segment, double w, double h);

private:
    double scaleColumnWidth_;
    double markLabelWidth_;
    double barHeight_;
    double numberLineHeight_;
    std::array<QRectF, 16> bars_;
};

}  // namespace orvelo
