/*
 * Copies the engine's playback record field by field into a value that views can compare, turning
 * the timecode text into a QString.
 */
#include "player/PlaybackState.h"

#include "player/RecordText.h"

namespace orvelo {

PlaybackState playbackStateFrom(const CPlaybackState& record) {
    PlaybackState state;
    state.isPlaying = record.isPlaying;
    state.isPaused = record.isPaused;
    state.sourceNotResponding = record.sourceNotResponding;
    state.currentFrame = record.currentFrame;
    state.currentTime = record.currentTime;
    state.remainingTime = record.remainingTime;
    state.currentTimecode = textFromRecord(record.timecode);
    return state;
}

}  // namespace orvelo
