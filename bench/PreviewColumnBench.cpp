// The preview column's main-thread cost of one published change: the change handled by
// every part that reads it, then the whole column painted again (status bar, metrics bar,
// picture plate and lower panel), on one core.

#include "CoreLimit.h"
#include "core/UserDefaults.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/column/PreviewColumn.h"
#include "model/PlaylistManager.h"
#include "player/AudioMeterState.h"
#include "player/PreviewMetrics.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace orvelo;

struct Column {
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

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath("settings.json")};
    AppSettings settings{defaults};
    SyncMirror mirror;
    SyncEngine syncEngine;
    AudioMeterState meters;
    SettingsNavigation navigation;
    VideoPlayer player{VideoPlayerServices{settings, mirror, meters, navigation}};
    PlaylistViewState state{defaults};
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
