#pragma once

// Engaging the output that the settings name, as the main window does when it first
// appears: the default output format, the output mode and the idle picture reach the
// player before the device is attached, so that the device comes up showing them.

namespace orvelo {

class AppSettings;
class VideoPlayer;

// The engage sequence; true when the output device is attached.
bool engageOutputDevice(VideoPlayer& player, const AppSettings& settings);

// At launch: engages the output and, when no device came up, logs why; playback carries on
// in the preview and nothing is shown to the operator.
void engageOutputAtLaunch(VideoPlayer& player, const AppSettings& settings);

}  // namespace orvelo
