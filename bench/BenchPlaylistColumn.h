#pragma once

// The window's playlist column over its own playlist, project and player, for the
// benchmarks that drive it on the offscreen platform.

#include "BenchPlayerWorld.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "tools/transcode/TranscodeManager.h"

#include <QCoreApplication>

namespace orvelo::bench {

struct PlaylistColumnWorld : BenchPlayerWorld {
    // Shows the column at the size the window gives it.
    void show() {
        list.resize(420, 800);
        list.show();
        QCoreApplication::processEvents();
    }

    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    TranscodeManager transcode;
    PlaylistListController controller{
        PlaylistColumnServices{playlist, project, player, settings, state, transcode, PlaylistTransportHooks{}}};
    PlaylistList list{controller, {}};
};

}  // namespace orvelo::bench
