#pragma once

// A playlist column's world for one test: the window's playlist with its undo stack, a
// project, a real player, settings and view state on temporary stores, the transcode
// state, and transport members that write down each call the column makes.

#include "../../player/PlayerWorld.h"
#include "HeldConversion.h"
#include "ManualTime.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "tools/transcode/TranscodeManager.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

namespace orvelo::test {

struct ColumnWorld {
    ColumnWorld();

    PlaylistColumnServices services();

    static VideoFileInfo movieInfo(double frameRate = 25.0, double seconds = 65.0);
    static VideoFileInfo audioInfo(int channels, double sampleRate, double seconds);
    // A clip row for a file that exists (an empty file), or at a path that does not.
    PlaylistItem clip(const QString& fileName, const VideoFileInfo& info, bool onDisk = true);
    PlaylistItem clip(const QString& fileName) { return clip(fileName, movieInfo()); }
    PlaylistItem folder(const QString& name, bool collapsed = false);
    // A two-second movie made by ffmpeg, for rows the player really loads.
    static std::string twoSecondMovie();

    ManualTime time;
    QTemporaryDir files;
    PlayerWorld world;
    SettingsTestStore viewStore;
    PlaylistViewState state{viewStore.store()};
    QUndoStack undoStack;
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    VideoPlayer player{world.services()};
    // Conversions stop in the middle until the test lets them end.
    test::HeldConversion conversion;
    TranscodeManager transcode{nullptr, conversion.conversion()};
    // Each transport call in order: "refresh", "load(false)", "doubleClick(2)", …
    QStringList transportCalls;
};

}  // namespace orvelo::test
