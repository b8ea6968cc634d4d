#pragma once

// The audio meters' rules, apart from any widget: where a level sits on the bar, which of
// the twenty segments light and in which colour, how a timecode channel is labelled and
// what each meter's help text says. Levels are linear peaks (1.0 = full scale).

#include <QColor>
#include <QString>

#include <array>

namespace orvelo {

class AppSettings;

inline constexpr int kMeterChannelCount = 16;
inline constexpr int kMeterSegmentCount = 20;
// The bar's floor: a level at or below 0.01 shows as this and lights nothing.
inline constexpr double kMeterSilentDB = -41.0;
// The marks of the scale column, top first.
inline constexpr std::array<int, 6> kMeterScaleMarks{0, -6, -12, -20, -30, -40};

// dB → height fraction (0 bottom, 1 top): −12 dB sits at 35 %, the top 65 % holds the last 12 dB.
double meterFraction(double dB);
// The inverse: the dB at a height fraction.
double dBAt(double fraction);
// A level as the bar reads it: −41 at 0.01 or below, else 20·log10, at most 0.
double meterDB(double level);

enum class SegmentTone { green, yellow, red };
// Segment n (0 at the bottom) lights when the channel is not muted and dB reaches its foot.
bool segmentLit(int segment, double dB, bool muted);
// From the dB at the segment's top edge: red above −3, yellow above −10, else green; the top one red.
SegmentTone segmentTone(int segment);
QColor segmentColour(SegmentTone tone);

// How a channel carries timecode (0-based channel; the settings count from 1).
struct TimecodeChannelUse {
    bool sdi = false;
    bool xlr = false;
    bool any() const { return sdi || xlr; }
};
TimecodeChannelUse timecodeChannelUse(const AppSettings& settings, int channel);

// The vertical label of a timecode channel: "SDI + XLR TC", "SDI TC" or "XLR TC".
QString ltcChannelLabel(TimecodeChannelUse use);
// The meter's help text; the timecode cases come before the mute state. ch is 0-based.
QString ltcChannelHelp(int ch, bool isSDILTC, bool isXLRLTC, bool muted, double level);

}  // namespace orvelo
