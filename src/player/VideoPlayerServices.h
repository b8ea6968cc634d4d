#pragma once

// What a VideoPlayer works with besides its engine, handed in by whoever makes it: the
// settings it reads (start-up values, play's start choice, the output device), the
// mirror's pending start instants, the meters it feeds and the device capabilities it
// tells Settings about. Each must outlive the player.

namespace orvelo {

class AppSettings;
class AudioMeterState;
class SettingsNavigation;
class SyncMirror;

struct VideoPlayerServices {
    AppSettings& settings;
    SyncMirror& syncMirror;
    AudioMeterState& audioMeters;
    SettingsNavigation& settingsNavigation;
    // This copy's instance number on this machine; a second copy (2 and above) is
    // preview-only and never attaches an output device.
    qint64 instance = 1;

    bool previewOnly() const { return instance >= 2; }
};

}  // namespace orvelo
