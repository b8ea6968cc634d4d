// The playlist column with thousands of rows: laying all of them out, and the whole round
// after one row's flag changes (its inputs recomputed for the built rows, that one row
// repainted).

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

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace orvelo;

// A column over its own playlist and player, shown on the offscreen platform.
struct Column {
    explicit Column(int rows) {
        QList<PlaylistItem> items;
        items.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            if (i % 50 == 0) items.append(PlaylistItem::folderNamed(QStringLiteral("Folder %1").arg(i)));
            VideoFileInfo info;
            info.width = 1920;
            info.height = 1080;
            info.frameRate = 25;
            info.duration = 60;
            items.append(PlaylistItem(QUrl::fromLocalFile(QStringLiteral("/media/show/clip%1.mov").arg(i)), info));
        }
        playlist.setItems(items);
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

void LayOutEveryRow(benchmark::State& state) {
    Column column(int(state.range(0)));
    for (auto _ : state) column.list.relayoutRows();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LayOutEveryRow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void RepaintAfterOneRowsFlagChanges(benchmark::State& state) {
    Column column(int(state.range(0)));
    PlaylistItem row = column.playlist.items()[3];
    for (auto _ : state) {
        row.isLooping = !row.isLooping;
        column.playlist.updateItem(row);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(RepaintAfterOneRowsFlagChanges)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
