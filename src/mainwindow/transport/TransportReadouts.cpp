/*
 * Builds the readout texts from one snapshot of the view. readoutSource gathers the row, the
 * playhead and the modes, and the text functions read that snapshot alone, so texts made from the
 * same one agree with each other. A missing row is answered first, because the helpers dereference
 * it. A playhead that becomes a frame number goes through roundedPlayhead, and clips without a
 * frame count skip the steps that need a last frame.
 */
#include "mainwindow/transport/TransportReadouts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/SaturatingMath.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/BookmarkMath.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/TransportFrames.h"
#include "model/Playhead.h"
#include "model/PlaylistItem.h"
#include "model/Timecode.h"

namespace orvelo {
namespace {

// Far beyond any clip; keeps the rounding of a wild playhead defined.
constexpr double kFarthestFrame = 9.0e15;

// The effective OUT is exclusive, so an OUT of 100 makes 99 the last frame of the section.
// std::clamp needs its bounds in order, so lastFrameOf must not be negative here.
std::int64_t sectionLast(const PlaylistItem& row) {
    return std::clamp<std::int64_t>(row.effectiveOutFrame() - 1, 0, lastFrameOf(row));
}

// Dereferences the row unchecked; callers return on a null row first.
double rateOf(const ReadoutSource& source) { return readoutFrameRate(source.row->fileInfo.frameRate); }

// A source that counts no frames (a stream from a pipe) has no end to measure from: its
// playhead is simply the frames played so far.
bool lengthUnknown(const PlaylistItem& row) { return row.fileInfo.totalFrames < 1; }

}  // namespace

ReadoutSource readoutSource(const PlaylistViewState& state, const std::optional<PlaylistItem>& row) {
    return {row ? &*row : nullptr, state.scrubFrame(), state.isResettingPlayback(), state.timeDisplayMode(),
            effectiveTCMode(state, row)};
}

std::int64_t roundedPlayhead(double scrubFrame) {
    // NaN would pass through std::clamp unchanged, so it is caught before; infinities are pulled
    // to the limit, and llround then always gets a value that fits 64 bits.
    if (std::isnan(scrubFrame)) return 0;
    return std::llround(std::clamp(scrubFrame, -kFarthestFrame, kFarthestFrame));
}

QString displayElapsedText(const ReadoutSource& source) {
    if (source.row == nullptr) return zeroTimeText(source.timeMode);
    const PlaylistItem& row = *source.row;
    const std::int64_t total = row.fileInfo.totalFrames;
    const std::int64_t playhead = roundedPlayhead(source.scrubFrame);
    const std::int64_t elapsed = source.isResettingPlayback ? 0
                                 : lengthUnknown(row)       ? playhead
                                                      : Playhead::elapsedFrames(playhead, sectionLast(row), total);
    // At the full length the text comes from the duration formatter instead of the elapsed one.
    // The total >= 1 test keeps clips of unknown length out, where 0 >= 0 would otherwise match.
    if (total >= 1 && elapsed >= total) return formatDurationForMode(total, rateOf(source), source.timeMode);
    return formatElapsed(elapsed, rateOf(source), source.timeMode);
}

QString displayRemainingText(const ReadoutSource& source) {
    if (source.row == nullptr) return zeroTimeText(source.timeMode);
    const PlaylistItem& row = *source.row;
    if (lengthUnknown(row)) return unknownTimeText(source.timeMode);
    const std::int64_t in = cueFrame(row);
    const std::int64_t end = row.effectiveOutFrame();
    // A playhead before the cue frame counts as standing on it: with a cue at 50 and an end of
    // 150, playhead 30 leaves 100 frames and playhead 120 leaves 30. Past the end, the max below
    // holds the result at 0.
    const std::int64_t from = source.isResettingPlayback ? in : std::max(in, roundedPlayhead(source.scrubFrame));
    return formatRemaining(std::max<std::int64_t>(end - from, 0), rateOf(source), source.timeMode);
}

double displayTime(const ReadoutSource& source) {
    if (source.row == nullptr) return 0;
    const double rate = source.row->fileInfo.frameRate;
    // Written as !(rate > 0) so that a NaN rate is refused too; rate <= 0 would let it through.
    if (!(rate > 0) || !std::isfinite(rate) || !std::isfinite(source.scrubFrame)) return 0;
    return source.scrubFrame / rate;
}

QString timeToPlaybackTimecode(double seconds, const ReadoutSource& source) {
    static const QString kZero = QStringLiteral("00:00:00:00");
    if (source.row == nullptr || !std::isfinite(seconds)) return kZero;
    const VideoFileInfo& info = source.row->fileInfo;
    if (!(info.frameRate > 0) || !std::isfinite(info.frameRate)) return kZero;
    const std::int64_t playhead = std::max<std::int64_t>(roundedPlayhead(source.scrubFrame), 0);
    // A playhead resting at the end, frame 250 of a 250-frame clip, still shows its last frame,
    // 249.
    const std::int64_t frame = lengthUnknown(*source.row) ? playhead : std::min(playhead, info.totalFrames - 1);
    const double rate = readoutFrameRate(info.frameRate);
    if (source.centerMode == TCCenterMode::relative)
        return Timecode::format(frame, rate, Timecode::isDropFrameRate(info.frameRate));
    return Timecode::format(saturating::add(frame, info.startFrame), rate, info.dropFrame);
}

QString nextBookmarkCountdownText(const ReadoutSource& source) {
    static const QString kNone = QStringLiteral("\u2014");
    if (source.row == nullptr) return kNone;
    const std::optional<std::int64_t> frames =
        framesToNextBookmark(source.row->bookmarks, roundedPlayhead(source.scrubFrame), source.row->fileInfo.frameRate);
    if (!frames) return kNone;
    return formatRemaining(*frames, rateOf(source), source.timeMode);
}

std::optional<QString> shuttleIndicatorLabel(int jklSpeed) {
    if (jklSpeed == 0 || jklSpeed == 1) return std::nullopt;
    const QString arrows = jklSpeed < 0 ? QStringLiteral("\u25C0\u25C0 ") : QStringLiteral("\u25B6\u25B6 ");
    // Widened before abs, because the absolute value of the lowest int does not fit an int.
    return arrows + QString::number(std::abs(static_cast<long long>(jklSpeed))) + QStringLiteral("\u00D7");
}

}  // namespace orvelo
