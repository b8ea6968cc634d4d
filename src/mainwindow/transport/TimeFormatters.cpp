/*
 * Turns frame counts into readout texts in two steps: the count, held at 0 or above, is divided by
 * the held frame rate and brought to whole seconds, then wholeSecondsText lays the seconds out.
 * The formatters differ in how they round.
 */
#include "mainwindow/transport/TimeFormatters.h"

#include <algorithm>
#include <cmath>

#include "core/RemainingSeconds.h"
#include "mainwindow/transport/ClipFrameRate.h"

namespace orvelo {
namespace {

// 3725 seconds give "01:02:05" with hours and "62:05" without.
QString wholeSecondsText(std::int64_t seconds, TimeDisplayMode mode) {
    const auto s = static_cast<long long>(std::max<std::int64_t>(seconds, 0));
    if (mode == TimeDisplayMode::hoursMinutesSeconds)
        return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

// Seconds beyond this are no real clip's; the cap keeps the conversion to an integer defined.
constexpr double kLongestSeconds = 9.0e15;

std::int64_t toWholeSeconds(double seconds) {
    return static_cast<std::int64_t>(std::clamp(seconds, 0.0, kLongestSeconds));
}

}  // namespace

TimeDisplayMode toggledTimeDisplayMode(TimeDisplayMode mode) {
    return mode == TimeDisplayMode::hoursMinutesSeconds ? TimeDisplayMode::minutesSeconds
                                                        : TimeDisplayMode::hoursMinutesSeconds;
}

QString zeroTimeText(TimeDisplayMode mode) { return wholeSecondsText(0, mode); }

QString unknownTimeText(TimeDisplayMode mode) {
    return mode == TimeDisplayMode::hoursMinutesSeconds ? QStringLiteral("--:--:--") : QStringLiteral("--:--");
}

// The finite test comes first because std::clamp hands a NaN back unchanged. The lower bound of 1
// keeps the formatters from dividing by zero.
double readoutFrameRate(double rate) {
    if (!std::isfinite(rate)) return 1.0;
    return std::clamp(rate, 1.0, kHighestFrameRate);
}

// 59 frames at 30 fps are 1.97 seconds and read "00:01"; formatDurationForMode gives "00:02" for
// the same count.
QString formatElapsed(std::int64_t frame, double fps, TimeDisplayMode mode) {
    const double seconds = double(std::max<std::int64_t>(frame, 0)) / readoutFrameRate(fps);
    return wholeSecondsText(toWholeSeconds(std::floor(seconds)), mode);
}

QString formatDurationForMode(std::int64_t frames, double frameRate, TimeDisplayMode mode) {
    const double seconds = double(std::max<std::int64_t>(frames, 0)) / readoutFrameRate(frameRate);
    return wholeSecondsText(toWholeSeconds(std::round(seconds)), mode);
}

QString formatRemaining(std::int64_t framesLeft, double fps, TimeDisplayMode mode) {
    return wholeSecondsText(remainingWholeSeconds(framesLeft, readoutFrameRate(fps)), mode);
}

}  // namespace orvelo
