#include "mainwindow/transport/ScrubFrameFollower.h"

#include <algorithm>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowOnAir.h"
#include "mainwindow/transport/ClipRange.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {

ScrubFrameFollower::ScrubFrameFollower(PlaylistViewState& state, VideoPlayer& player, const PlaylistManager& playlist,
                                       QObject* parent)
    : QObject(parent), state_(state), player_(player), playlist_(playlist) {
    connect(&player_, &VideoPlayer::playbackStateChanged, this, &ScrubFrameFollower::follow);
    // A step past the clip's last frame lands where the engine stops, which may leave the
    // published state as it was.
    connect(&player_, &VideoPlayer::seekLanded, this, &ScrubFrameFollower::follow);
}

std::optional<double> ScrubFrameFollower::followedFrame(const PlaylistItem& row, std::int64_t engineFrame,
                                                        bool hasReachedEnd) {
    const std::int64_t total = row.fileInfo.totalFrames;
    const std::int64_t lastFrame = std::max<std::int64_t>(total - 1, 0);
    const std::int64_t lastPlayable = std::clamp<std::int64_t>(row.effectiveOutFrame() - 1, 0, lastFrame);
    if (hasReachedEnd && total >= 1 && engineFrame >= lastPlayable) return double(lastPlayable);
    const bool trimmed = row.inFrame.has_value() || row.outFrame.has_value();
    if (trimmed && engineFrame < cueFrame(row)) return std::nullopt;
    if (total >= 2) return double(std::clamp<std::int64_t>(engineFrame, 0, total - 1));
    return double(engineFrame);
}

void ScrubFrameFollower::follow() {
    if (state_.isScrubbing() || player_.isInternalSeeking()) return;
    // The engine's frame is a frame of the clip on air, which a cue in flight has not replaced.
    const std::optional<PlaylistItem> row = rowOnAir(playlist_, player_);
    if (!row) return;
    if (const auto frame = followedFrame(*row, player_.playbackState().currentFrame, state_.hasReachedEnd()))
        state_.setScrubFrame(*frame);
}

}  // namespace orvelo
