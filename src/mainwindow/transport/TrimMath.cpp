/*
 * Converts between the playhead and a row's IN and OUT, and words the trim as timecode. IN is the
 * first frame played and OUT is exclusive, one past the last, so the code adds or takes away one
 * wherever a frame on screen meets an OUT.
 */
#include "mainwindow/transport/TrimMath.h"

#include <algorithm>

#include "core/SaturatingMath.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/TransportFrames.h"
#include "model/PlaylistItem.h"
#include "model/Timecode.h"

namespace orvelo {

std::int64_t inFrameAtPlayhead(const PlaylistItem& row, std::int64_t playhead) {
    const std::int64_t limit = row.outFrame.value_or(row.fileInfo.totalFrames);
    // IN stays at least one frame before the limit: with an OUT of 100, a playhead at 120 gives
    // 99. A limit of 0 gives 0.
    return std::max<std::int64_t>(0, std::min(playhead, saturating::add(limit, -1)));
}

std::int64_t outFrameAtPlayhead(const PlaylistItem& row, std::int64_t playhead) {
    const std::int64_t total = row.fileInfo.totalFrames;
    const std::int64_t underPlayhead = std::max<std::int64_t>(0, std::min(playhead, total - 1));
    // One past the frame shown, so playhead 99 gives OUT 100. The section keeps at least one
    // frame: with an IN of 50, playhead 20 gives 51.
    return std::max(saturating::add(row.inFrame.value_or(0), 1), std::min(underPlayhead + 1, total));
}

std::optional<double> trimOutMarkerFrame(const std::optional<PlaylistItem>& row) {
    if (!row || !row->outFrame) return std::nullopt;
    const std::int64_t last = lastFrameOf(*row);
    // The marker sits on the last frame played, 99 for an OUT of 100, and never past the clip's
    // last frame.
    return double(std::max<std::int64_t>(0, std::min(saturating::add(*row->outFrame, -1), last)));
}

QString trimTimecode(std::int64_t position, const PlaylistItem& row, bool relativeMode) {
    const VideoFileInfo& info = row.fileInfo;
    const double rate = playableRate(info.frameRate);
    if (relativeMode) return Timecode::format(position, rate, Timecode::isDropFrameRate(info.frameRate));
    return Timecode::format(saturating::add(position, info.startFrame), rate, info.dropFrame);
}

QString trimRangeSummary(const PlaylistItem& row, bool relativeMode) {
    // The summary also names the last frame played rather than the exclusive OUT.
    const std::int64_t lastPlayed = std::max<std::int64_t>(0, std::min(row.effectiveOutFrame() - 1, lastFrameOf(row)));
    return QStringLiteral("IN ") + trimTimecode(cueFrame(row), row, relativeMode) + QStringLiteral(" → OUT ") +
           trimTimecode(lastPlayed, row, relativeMode);
}

}  // namespace orvelo
