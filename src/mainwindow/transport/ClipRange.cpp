/*
 * Derives a row's cue frame and the bounds of its section from its frame count, IN and OUT.
 */
#include "mainwindow/transport/ClipRange.h"

#include <algorithm>

#include "model/PlaylistItem.h"

namespace orvelo {
namespace {

// A row with no frames gives 0, which keeps the clamp's upper bound from falling below its lower
// one.
std::int64_t lastFrame(const PlaylistItem& row) { return std::max<std::int64_t>(row.fileInfo.totalFrames - 1, 0); }

}  // namespace

std::int64_t cueFrame(const PlaylistItem& row) {
    if (!row.inFrame) return 0;
    return std::clamp<std::int64_t>(*row.inFrame, 0, lastFrame(row));
}

std::int64_t trimInPosition(const std::optional<PlaylistItem>& row) { return row ? cueFrame(*row) : 0; }

std::int64_t trimOutPosition(const std::optional<PlaylistItem>& row) {
    if (!row) return 0;
    const std::int64_t total = row->fileInfo.totalFrames;
    const std::int64_t end = row->outFrame && *row->outFrame < total ? *row->outFrame : total;
    // Keeps the range at least one frame long: IN 80 with OUT 50 ends at 81.
    return std::max(end, cueFrame(*row) + 1);
}

std::int64_t inSeekFrame(const PlaylistItem& row) { return std::min(lastFrame(row), trimInPosition(row)); }

}  // namespace orvelo
