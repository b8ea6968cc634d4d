// The playlist column with thousands of rows: laying all of them out, and the whole round
// after one row's flag changes (its inputs recomputed for the built rows, that one row
// repainted).

#include "BenchPlaylistColumn.h"

#include <benchmark/benchmark.h>
#include <QApplication>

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
        world.playlist.setItems(items);
        world.show();
    }

    bench::PlaylistColumnWorld world;
};

void LayOutEveryRow(benchmark::State& state) {
    Column column(int(state.range(0)));
    for (auto _ : state) column.world.list.relayoutRows();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LayOutEveryRow)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void RepaintAfterOneRowsFlagChanges(benchmark::State& state) {
    Column column(int(state.range(0)));
    PlaylistItem row = column.world.playlist.items()[3];
    for (auto _ : state) {
        row.isLooping = !row.isLooping;
        column.world.playlist.updateItem(row);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(RepaintAfterOneRowsFlagChanges)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
