// The preview column's main-thread cost of one published change: the change handled by
// every part that reads it, then the whole column painted again (status bar, metrics bar,
// picture plate and lower panel), on one core.

#include "BenchPlayerWorld.h"
#include "CoreLimit.h"
#include "mainwindow/column/PreviewColumn.h"
#include "model/PlaylistManager.h"
#include "player/PreviewMetrics.h"
#include "sync/SyncEngine.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>

namespace {

using namespace orvelo;

struct Column : bench::BenchPlayerWorld {
    explicit Column(UIFontScale scale) {
        settings.uiFontScale.set(scale);
        VideoFileInfo info;
        info.frameRate = 25;
        info.duration = 60;
        playlist.setItems({PlaylistItem(QUrl::fromLocalFile(QStringLiteral("/media/show/clip.mov")), info)});
        playlist.setCurrentIndex(0);
        column.resize(900, 820);
        column.show();
        QCoreApplication::processEvents();
    }

    SyncEngine syncEngine;
    PlaylistManager playlist;
    PreviewMetrics metrics;
    PreviewColumn column{
        PreviewColumnServices{player, playlist, state, settings, navigation, syncEngine, mirror, metrics, [] {}, {}}};
};

void RepaintAfterOnePublishedChange(benchmark::State& state) {
    const engine::bench::CoreLimit oneCore(1);
    Column column(state.range(0) == 0 ? UIFontScale::x1 : UIFontScale::x1_25);
    QImage canvas(column.column.size(), QImage::Format_ARGB32_Premultiplied);
    bool fixed = false;
    for (auto _ : state) {
        fixed = !fixed;
        // Read by the device status bar (notice, genlock) and the metrics bar (target rate).
        column.settings.outputMode.set(fixed ? AJAOutputMode::fixed : AJAOutputMode::followSource);
        column.column.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(RepaintAfterOnePublishedChange)->Arg(0)->Arg(1)->ArgName("scale125")->Unit(benchmark::kMicrosecond);

}  // namespace
