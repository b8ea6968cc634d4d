#pragma once

// Shift-M, the Audio menu's "Mute All" and the remote mute-all: every output audio channel
// but those carrying timecode is muted or unmuted together. Main thread.

#include <optional>

namespace orvelo {

class AppSettings;
class VideoPlayer;

// true mutes, false unmutes, none toggles: mutes when any unprotected channel is still
// unmuted, else unmutes. Without an engine player nothing changes, not even the flags.
void setAllChannelsMuted(VideoPlayer& player, const AppSettings& settings, std::optional<bool> muted);

}  // namespace orvelo
