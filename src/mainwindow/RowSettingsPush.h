#pragma once

// Hands a playlist row's playback settings to the engine: its loop flag and IN/OUT loop
// range, its outgoing transition with the fade lengths, and its gain. A cue pushes all three,
// so that a parked clip never plays with the settings of the clip before it.

#include <optional>

namespace orvelo {

struct PlaylistItem;
class VideoPlayer;

// The gain a row plays at: −60 dB when muted, else its own.
inline constexpr double kMutedClipGainDB = -60.0;
double playbackGainDB(const PlaylistItem& row);

// Loop flag, then the loop range (−1, −1 without a row or without IN and OUT).
void applyLoopMode(VideoPlayer& player, const std::optional<PlaylistItem>& row);
// Transition type, seconds, direction and colour, then the fade-from and fade-to-black seconds.
void pushTransitionToPlayer(VideoPlayer& player, const PlaylistItem& row);
// Without a row: no transition and no fades.
void pushTransitionToPlayer(VideoPlayer& player, const std::optional<PlaylistItem>& row);
// Everything a cued row needs: loop mode, transition and fades, gain.
void pushCueSettings(VideoPlayer& player, const PlaylistItem& row);

}  // namespace orvelo
