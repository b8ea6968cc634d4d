/*
 * Converts linear levels to dB and dB to bar height, and derives segment lighting, colours and
 * timecode texts from that. One two-part linear curve and its inverse serve both the scale marks
 * and the segments, so a lit segment lines up with the marks beside it. The functions keep no
 * state.
 */
#include "mainwindow/column/AudioMeterRules.h"

#include <algorithm>
#include <cmath>

#include "settings/AppSettings.h"
#include "ui/Tone.h"

namespace orvelo {

namespace {

constexpr double kFloorDB = -40.0;
constexpr double kKneeDB = -12.0;
constexpr double kKneeFraction = 0.35;
// The bar shows nothing at or below this level; the help text calls a channel silent only
// far lower, so a faint signal still reads as a number there.
constexpr double kBarSilenceLevel = 0.01;
constexpr double kHelpSilenceLevel = 1e-4;
constexpr double kRedAboveDB = -3.0;
constexpr double kYellowAboveDB = -10.0;

}  // namespace

// The two straight parts meet at the knee. For −26 dB: 14 / 28 × 0.35 = 0.175; for −6 dB: 6 / 12 ×
// 0.65 + 0.35 = 0.675. Change dBAt along with it, or marks and segments part.
double meterFraction(double dB) {
    if (dB <= kFloorDB) return 0.0;
    if (dB >= 0.0) return 1.0;
    if (dB <= kKneeDB) return (dB - kFloorDB) / (kKneeDB - kFloorDB) * kKneeFraction;
    return (dB - kKneeDB) / -kKneeDB * (1.0 - kKneeFraction) + kKneeFraction;
}

double dBAt(double fraction) {
    if (fraction <= 0.0) return kFloorDB;
    if (fraction >= 1.0) return 0.0;
    if (fraction <= kKneeFraction) return fraction / kKneeFraction * (kKneeDB - kFloorDB) + kFloorDB;
    return (fraction - kKneeFraction) / (1.0 - kKneeFraction) * -kKneeDB + kKneeDB;
}

double meterDB(double level) {
    // Also catches NaN, which no comparison below would.
    if (!(level > kBarSilenceLevel)) return kMeterSilentDB;
    // A level of 0.5 gives about −6.02; 2.0 would give +6.02 and is held at 0.
    return std::clamp(20.0 * std::log10(level), kMeterSilentDB, 0.0);
}

bool segmentLit(int segment, double dB, bool muted) {
    // Segment 0 has its foot at −40, so the silent value of −41 lights nothing. At −6.02 dB the
    // height is about 0.674, which lights segments 0 to 13.
    return !muted && dB >= dBAt(double(segment) / kMeterSegmentCount);
}

SegmentTone segmentTone(int segment) {
    if (segment >= kMeterSegmentCount - 1) return SegmentTone::red;
    // With twenty segments this gives green for 0 to 8, yellow for 9 to 15 and red from 16 up;
    // segment 8 tops out near −10.15 dB and segment 9 near −9.23.
    const double topDB = dBAt(double(segment + 1) / kMeterSegmentCount);
    if (topDB > kRedAboveDB) return SegmentTone::red;
    if (topDB > kYellowAboveDB) return SegmentTone::yellow;
    return SegmentTone::green;
}

QColor segmentColour(SegmentTone tone) {
    switch (tone) {
    case SegmentTone::green: return toneColor(Tone::green);
    case SegmentTone::yellow: return toneColor(Tone::yellow);
    case SegmentTone::red: return toneColor(Tone::red);
    }
    return {};
}

TimecodeChannelUse timecodeChannelUse(const AppSettings& settings, int channel) {
    return {settings.outputLTC.value() && settings.ltcChannel.value() == channel + 1,
            settings.xlrLtcEnabled.value() && settings.xlrLtcChannel.value() == channel + 1};
}

// Meant for a channel whose any() is true; with neither flag set it would still return the XLR
// text.
QString ltcChannelLabel(TimecodeChannelUse use) {
    if (use.sdi && use.xlr) return QStringLiteral("SDI + XLR TC");
    return use.sdi ? QStringLiteral("SDI TC") : QStringLiteral("XLR TC");
}

QString ltcChannelHelp(int ch, bool isSDILTC, bool isXLRLTC, bool muted, double level) {
    const QString n = QString::number(ch + 1);
    const QString head = QStringLiteral("Channel ") + n;
    if (isSDILTC && isXLRLTC)
        return head + QStringLiteral(": carries SMPTE LTC on both SDI HANC and XLR breakout outputs.");
    if (isSDILTC)
        return head + QStringLiteral(": SDI LTC (SMPTE TC on SDI HANC channel ") + n +
               QStringLiteral(") — not program audio.");
    if (isXLRLTC)
        return head + QStringLiteral(": XLR LTC (SMPTE TC on analog breakout channel ") + n +
               QStringLiteral(") — not program audio.");
    if (muted) return head + QStringLiteral(": muted — click to unmute");
    // Uses the raw level, not meterDB, so it is not clamped: 0.005 reads −46.0 dBFS though the bar
    // is dark, and 2.0 reads 6.0 dBFS. NaN fails the comparison and reads as silent.
    const QString levelText =
        level > kHelpSilenceLevel ? QString::asprintf("%.1f dBFS", 20.0 * std::log10(level)) : QStringLiteral("silent");
    return head + QStringLiteral(": ") + levelText + QStringLiteral(" — click to mute");
}

}  // namespace orvelo
