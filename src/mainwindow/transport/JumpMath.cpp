/*
 * Converts seconds into target frames of a clip and into the texts of the jump buttons. Both
 * target functions convert at the row's own frame rate, return nothing when there is no frame
 * count, and add with saturation before limiting, so a huge offset ends at a limit instead of
 * wrapping round. No state is kept here and nothing is sought.
 */
#include "mainwindow/transport/JumpMath.h"

#include <algorithm>
#include <cmath>

#include "core/SaturatingMath.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/TransportFrames.h"
#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

// Whole seconds for a help text; numbers past what a 64-bit count holds are pinned.
long long wholeSecondsForHelp(double seconds) {
    constexpr double kLimit = 9223372036854775807.0;
    if (std::isnan(seconds)) return 0;
    return static_cast<long long>(std::clamp(std::trunc(seconds), -kLimit, kLimit));
}

}  // namespace

std::optional<std::int64_t> remainingJumpTarget(const PlaylistItem& row, double seconds) {
    const std::optional<std::int64_t> offset = framesForSeconds(seconds, row.fileInfo.frameRate);
    if (!offset) return std::nullopt;
    const std::int64_t start = cueFrame(row);
    const std::int64_t end = row.effectiveOutFrame();
    // OUT is exclusive, so the inner min holds the target to OUT − 1 even for 0 seconds; the outer
    // max comes last, so the cue frame wins when the jump is longer than the section. With cue
    // frame 100 and OUT 500, 50 frames give 450, while 450 frames give 50, raised to 100.
    return std::max(start, std::min(saturating::add(end, -*offset), end - 1));
}

std::optional<std::int64_t> offsetJumpTarget(const PlaylistItem& row, std::int64_t playhead, double seconds) {
    const std::optional<std::int64_t> offset = framesForSeconds(seconds, row.fileInfo.frameRate);
    if (!offset) return std::nullopt;
    return std::clamp<std::int64_t>(saturating::add(playhead, *offset), 0, lastFrameOf(row));
}

QString quickJumpLabel(std::int64_t presetSeconds) {
    const std::int64_t seconds = std::max<std::int64_t>(presetSeconds, 0);
    // Minutes are not folded into hours: 65 seconds read 1:05 and 3600 read 60:00.
    return QString::asprintf("\u2212 %lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
}

bool quickJumpEnabled(const std::optional<PlaylistItem>& row, double seconds) {
    // The comparison is strict: a clip exactly as long as the preset leaves the button disabled.
    return row && seconds < row->fileInfo.duration;
}

QString quickJumpHelp(double seconds) {
    return QString::asprintf("Jump to the position with %lld seconds remaining", wholeSecondsForHelp(seconds));
}

QString offsetJumpHelp(double offsetSeconds) {
    if (offsetSeconds >= 0)
        return QString::asprintf("Jump forward %lld seconds from the current position",
                                 wholeSecondsForHelp(offsetSeconds));
    // The sign is turned because the text already says "back": −15 reads as 15 seconds.
    return QString::asprintf("Jump back %lld seconds from the current position", wholeSecondsForHelp(-offsetSeconds));
}

}  // namespace orvelo
