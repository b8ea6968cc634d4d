/*
 * Turns a row and a playhead position into a window of frames, and a count of frames left into
 * text. The window's framesLeft is the count that formatOSCRemaining expects. The two name markers
 * share one helper and differ in the loop symbol and the letter for a start in black.
 */
#include "mainwindow/control/RemainingTime.h"

#include "core/RemainingSeconds.h"
#include "model/PlaylistItem.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

// Beyond this the double no longer names one frame.
constexpr double kLargestPlayheadFrame = 9.0e18;

// The first flag set wins, so a looping row that also has autoplayNext shows only the loop symbol.
QString flagMarker(const PlaylistItem& row, const char16_t* loopSymbol) {
    if (row.isLooping) return QStringLiteral(" ") + QString::fromUtf16(loopSymbol);
    if (row.autoplayNext) return QStringLiteral(" \u2192");
    if (row.autoplayFirst) return QStringLiteral(" \u21BA");
    return {};
}

}  // namespace

std::optional<PlayheadWindow> playheadWindow(const PlaylistItem& row, double scrubFrame) {
    // Must come before the cast below: converting a NaN or an out-of-range double to an integer is
    // undefined behaviour.
    if (!std::isfinite(scrubFrame) || std::abs(scrubFrame) > kLargestPlayheadFrame) return std::nullopt;
    const std::int64_t total = row.fileInfo.totalFrames;
    std::int64_t current = static_cast<std::int64_t>(std::round(scrubFrame));
    if (total > 0) current = std::min(current, total - 1);
    PlayheadWindow window;
    window.current = std::max<std::int64_t>(current, 0);
    window.start = window.current;
    // With 100 frames, IN at 20 and the playhead at 5, the count starts at 20; an IN of 500 is
    // held at 99.
    if (row.inFrame)
        window.start = std::max(window.current, std::min(*row.inFrame, std::max<std::int64_t>(total - 1, 0)));
    window.end = (row.inFrame || row.outFrame) ? row.effectiveOutFrame() : std::max<std::int64_t>(total, 0);
    return window;
}

QString formatOSCRemaining(std::int64_t framesLeft, double frameRate, OSCTimecodeFormat format) {
    const double fps = (std::isnan(frameRate) || frameRate < 1.0) ? 1.0 : frameRate;
    const std::int64_t left = std::max<std::int64_t>(framesLeft, 0);
    const auto secs = static_cast<long long>(remainingWholeSeconds(left, fps));
    switch (format) {
    case OSCTimecodeFormat::hhmmss:
        // 3725 seconds give 01:02:05 here, while mmss lets the minutes run past 59 and gives
        // 62:05.
        return QString::asprintf("%02lld:%02lld:%02lld", secs / 3600, (secs / 60) % 60, secs % 60);
    case OSCTimecodeFormat::mmss: return QString::asprintf("%02lld:%02lld", secs / 60, secs % 60);
    case OSCTimecodeFormat::frames: return QString::number(left);
    case OSCTimecodeFormat::seconds: return QString::asprintf("%.3f", static_cast<double>(left) / fps);
    }
    return {};
}

QString statusMarker(const PlaylistItem& row) {
    QString marker = flagMarker(row, u"\U0001F501");
    // The space is added only when no flag marker has already brought one.
    if (row.startInBlack) marker += marker.isEmpty() ? QStringLiteral(" B") : QStringLiteral("B");
    return marker;
}

QString countdownMarker(const PlaylistItem& row) { return flagMarker(row, u"\u21BB"); }

}  // namespace orvelo
