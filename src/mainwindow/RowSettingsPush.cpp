/*
 * Translates a row's loop, transition and gain fields into player calls. pushCueSettings runs the
 * three parts for a cued row; the overloads taking an optional also reset the player when there is
 * no row.
 */
#include "mainwindow/RowSettingsPush.h"

#include <algorithm>

#include "model/PlaylistItem.h"
#include "player/VideoPlayer.h"

namespace orvelo {

double playbackGainDB(const PlaylistItem& row) { return row.clipMuted ? kMutedClipGainDB : row.gainDB; }

void applyLoopMode(VideoPlayer& player, const std::optional<PlaylistItem>& row) {
    player.setLooping(row && row->isLooping);
    // One mark is enough for a range; with neither, the range is cleared while the loop flag above
    // still applies.
    if (!row || (!row->inFrame && !row->outFrame)) {
        player.setLoopRange(-1, -1);
        return;
    }
    // Never below 0, so the clamp has valid bounds even for a row with 0 frames. With 100 frames,
    // an IN of 120 becomes 99.
    const std::int64_t lastFrame = std::max<std::int64_t>(row->fileInfo.totalFrames - 1, 0);
    const std::int64_t in = row->inFrame ? std::clamp<std::int64_t>(*row->inFrame, 0, lastFrame) : 0;
    player.setLoopRange(in, row->effectiveOutFrame());
}

void pushTransitionToPlayer(VideoPlayer& player, const PlaylistItem& row) {
    player.setOutgoingTransition(row.transitionType, row.transitionSeconds, row.transitionDirection,
                                 row.transitionColorRGB());
    player.setFTB(row.ftbInSeconds, row.ftbOutSeconds);
}

void pushTransitionToPlayer(VideoPlayer& player, const std::optional<PlaylistItem>& row) {
    if (row) {
        pushTransitionToPlayer(player, *row);
        return;
    }
    // Pushed explicitly so that the previous row's transition and fades don't remain in the
    // player.
    player.setOutgoingTransition(TransitionType::none, 0.0, TransitionDirection::left, 0);
    player.setFTB(0.0, 0.0);
}

void pushCueSettings(VideoPlayer& player, const PlaylistItem& row) {
    applyLoopMode(player, row);
    pushTransitionToPlayer(player, row);
    player.setClipGain(playbackGainDB(row));
}

}  // namespace orvelo
