#pragma once

// A player on settings of its own, with the sync mirror, meters, settings navigation and
// playlist view state the window's parts take: the world the window benchmarks build on.

#include "core/UserDefaults.h"
#include "mainwindow/PlaylistViewState.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncMirror.h"

#include <QTemporaryDir>

namespace orvelo::bench {

struct BenchPlayerWorld {
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath("settings.json")};
    AppSettings settings{defaults};
    SyncMirror mirror;
    AudioMeterState meters;
    SettingsNavigation navigation;
    VideoPlayer player{VideoPlayerServices{settings, mirror, meters, navigation}};
    PlaylistViewState state{defaults};
};

}  // namespace orvelo::bench
