#pragma once

// The one sequence that parks a row in the engine on its cue frame (activation, next and
// previous, and the play/pause re-cue), and the automatic start that may follow it.

#include <chrono>
#include <cstdint>
#include <optional>

#include "player/VideoPlayer.h"

namespace orvelo {

struct PlaylistItem;
class PlaylistManager;

// Refuses to cue a row whose file its probe found unplayable: the error alert says why, and
// the engine is not touched, so the clip on air stays loaded and its picture stays on the
// output. True when the cue was refused. A pipe is never refused: only a cue reads it again.
bool refuseUnplayableCue(VideoPlayer& player, const PlaylistItem& row);

// Parks the row on its cue frame with its attached audio and shows that frame. With a
// cue-black decision the engine is first told whether to show black; without one (the
// play/pause re-cue) its flag keeps its last value. The cue runs on the player's worker;
// `done` hears on the main thread whether the engine accepted the row, unless a newer load
// or cue superseded it. False when there is no engine to cue (`done` is then not called).
bool cueFirstFrame(VideoPlayer& player, const PlaylistManager& playlist, const PlaylistItem& row,
                   std::optional<bool> cueBlack, VideoPlayer::CueDone done);

// The automatic start: play from the frame when it is past the first (through the mirror's
// seek gate), otherwise from where the clip stands.
void startAtFrame(VideoPlayer& player, std::int64_t frame);
// The automatic start as a follow-up on the application's scheduler, after the delay; it
// runs only when the player's start reservation, taken when the row was activated, still
// stands (no transport command came after it).
void scheduleStartAtFrame(VideoPlayer& player, std::int64_t frame, std::chrono::milliseconds delay,
                          std::uint64_t reservation);

// After a cue: the wait before the automatic start, and before the row's follow target is
// pre-rolled.
inline constexpr std::chrono::milliseconds kAutomaticStartDelay{100};
inline constexpr std::chrono::milliseconds kFollowTargetPreRollDelay{200};

}  // namespace orvelo
