/*
 * Computes the bar rectangles once, in the constructor, and derives number lines and hit areas
 * from them, so painting and pointer tests agree. A changed size or scale calls for a new object.
 * Segment rectangles are separate: they depend on the bar size passed in.
 */
#include "mainwindow/column/AudioMeterGeometry.h"

#include <algorithm>

#include "mainwindow/column/AudioMeterRules.h"

namespace orvelo {

namespace {

constexpr double kScaleColumnWidth = 26.0;
constexpr double kMarkLabelWidth = 16.0;
constexpr double kScaleToMeters = 4.0;
constexpr double kBetweenMeters = 2.0;
constexpr double kBarToNumber = 2.0;
constexpr double kMarkLift = 5.0;
// Room above the bars for the top mark's label, which sits kMarkLift above the 0 dB line.
constexpr double kTopInset = kMarkLift;
constexpr double kSegmentInset = 2.0;
constexpr double kSegmentGap = 1.0;

}  // namespace

AudioMeterGeometry::AudioMeterGeometry(double width, double height, double scale, double numberLineHeight)
    : scaleColumnWidth_(kScaleColumnWidth * scale), markLabelWidth_(kMarkLabelWidth * scale),
      barHeight_(std::max(0.0, height - kTopInset - kBarToNumber - numberLineHeight)),
      numberLineHeight_(numberLineHeight) {
    const double left = scaleColumnWidth_ + kScaleToMeters;
    // At width 360 and scale 1 the bars start at 30, fifteen gaps take 30, and each bar gets 300 /
    // 16 = 18.75. A row too narrow for the gaps gives zero width, not a negative one.
    const double barWidth =
        std::max(0.0, (width - left - kBetweenMeters * (kMeterChannelCount - 1)) / kMeterChannelCount);
    for (int channel = 0; channel < kMeterChannelCount; ++channel)
        bars_[std::size_t(channel)] =
            QRectF(left + channel * (barWidth + kBetweenMeters), kTopInset, barWidth, barHeight_);
}

QRectF AudioMeterGeometry::scaleArea() const { return QRectF(0, kTopInset, scaleColumnWidth_, barHeight_); }

QRectF AudioMeterGeometry::barRect(int channel) const { return bars_[std::size_t(channel)]; }

QRectF AudioMeterGeometry::numberRect(int channel) const {
    const QRectF bar = barRect(channel);
    return QRectF(bar.left(), bar.bottom() + kBarToNumber, bar.width(), numberLineHeight_);
}

int AudioMeterGeometry::channelAt(QPointF point) const {
    for (int channel = 0; channel < kMeterChannelCount; ++channel)
        if (bars_[std::size_t(channel)].contains(point)) return channel;
    return -1;
}

// Uniting the two rectangles also covers the small gap between bar and number, so the help area
// has no hole there.
int AudioMeterGeometry::meterAt(QPointF point) const {
    for (int channel = 0; channel < kMeterChannelCount; ++channel)
        if (barRect(channel).united(numberRect(channel)).contains(point)) return channel;
    return -1;
}

double AudioMeterGeometry::markOffset(int markDB) const {
    // For 0 dB this is −5, which cancels the scale area's top inset and puts the label row at the
    // widget's top edge.
    return (1.0 - meterFraction(markDB)) * barHeight_ - kMarkLift;
}

QRectF AudioMeterGeometry::segmentRect(int segment, double w, double h) {
    // With h = 100 a segment is (100 − 4 − 19) / 20 = 3.85 high; segment 0 spans 94.15 to 98 and
    // segment 1 ends at 93.15.
    const double segmentHeight = (h - 2 * kSegmentInset - (kMeterSegmentCount - 1) * kSegmentGap) / kMeterSegmentCount;
    const double bottom = h - kSegmentInset - (segmentHeight + kSegmentGap) * segment;
    return QRectF(kSegmentInset, bottom - segmentHeight, w - 2 * kSegmentInset, segmentHeight);
}

}  // namespace orvelo
