#pragma once

// Engaging the output that the settings name, at launch and again from the Settings
// window; releasing it when the application ends; giving it up when the screen that
// carries the programme goes away. Main thread.

#include <QString>

#include <optional>

class OSCReceiver;  // the OSC layer lives outside the namespace

namespace orvelo {

class AppSettings;
class PlaylistManager;
class ScreenProvider;
class SettingsNavigation;
class VideoPlayer;

// The default output format, the output mode and the idle picture reach the player before
// the device is attached, so that the device comes up showing them; a format the attached
// device does not list gives way to the nearest it does. True when attached.
bool engageOutputDevice(VideoPlayer& player, const AppSettings& settings);

// Engages the output (a failure is logged only: playback carries on in the preview) and
// installs the Settings window's handlers, replacing earlier ones.
void initializeOutputDevice(VideoPlayer& player, PlaylistManager& playlist, const AppSettings& settings,
                            SettingsNavigation& navigation);

// Lets the attached output go, drops the clip and the selection, engages again; a failure
// with a reason from the engine goes to the error alert.
bool reEngageOutputDevice(VideoPlayer& player, PlaylistManager& playlist, const AppSettings& settings);

// As the application ends: the device lease and the OSC listener are released.
void releaseOutputAtTermination(VideoPlayer& player, OSCReceiver& receiver);

// The screen number of a "display:<n>" output identifier; none for any other output or a
// number that is not a decimal 32-bit unsigned one.
std::optional<quint32> programmeDisplayNumber(const QString& outputStableID);

// After the screens changed: when the programme display is gone, the output becomes none
// and the device is shut down. True when it did so.
bool handleProgrammeDisplayLoss(VideoPlayer& player, AppSettings& settings, const ScreenProvider& screens);

}  // namespace orvelo
