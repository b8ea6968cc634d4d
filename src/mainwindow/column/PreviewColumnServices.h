#pragma once

// What the preview column reads and acts through; the window passes them in.

#include <QStringList>

#include <functional>

namespace orvelo {

class AppSettings;
class PlaylistManager;
class PlaylistViewState;
class PreviewMetrics;
class SettingsNavigation;
class SyncEngine;
class SyncMirror;
class VideoPlayer;

struct PreviewColumnServices {
    VideoPlayer& player;
    PlaylistManager& playlist;
    PlaylistViewState& state;
    AppSettings& settings;
    // The device capabilities and the Settings window's requests.
    SettingsNavigation& navigation;
    SyncEngine& syncEngine;
    SyncMirror& mirror;
    PreviewMetrics& previewMetrics;
    // Opens the Settings window on whatever it was asked for.
    std::function<void()> openSettings;
    // The process's launch arguments, for the "SDI audio off" override.
    QStringList launchArguments;
};

}  // namespace orvelo
