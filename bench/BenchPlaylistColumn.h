#pragma once

// The window's playlist column over its own playlist, project and player, on settings of its
// own, for the benchmarks that drive it on the offscreen platform.

#include "core/UserDefaults.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncMirror.h"
#include "tools/TranscodeManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace orvelo::bench {

struct PlaylistColumnWorld {
    // Shows the column at the size the window gives it.
    void show() {
        list.resize(420, 800);
        list.show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath("settings.json")};
    AppSettings settings{defaults};
    SyncMirror mirror;
    AudioMeterState meters;
    SettingsNavigation navigation;
    VideoPlayer player{VideoPlayerServices{settings, mirror, meters, navigation}};
    PlaylistViewState state{defaults};
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    TranscodeManager transcode;
    PlaylistListController controller{
        PlaylistColumnServices{playlist, project, player, settings, state, transcode, PlaylistTransportHooks{}}};
    PlaylistList list{controller, {}};
};

}  // namespace orvelo::bench
