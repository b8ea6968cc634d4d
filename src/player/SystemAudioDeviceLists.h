#pragma once

namespace orvelo {

// The settings list the machine's sound devices (AudioOutputDevices, AudioInputDevices)
// from now on. Called once at start-up.
void installSystemAudioDeviceLists();

}  // namespace orvelo
