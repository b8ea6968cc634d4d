// The mirror-mode banner following a published link-state change on a following Backup:
// from the engine's published value to the banner's new state painted, alternating between
// connected and lost (title, colour and buttons change each time). The goal is within one
// frame at 60 Hz (16.7 ms); the counter says what share of that frame it took.

#include "core/UserDefaults.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsRegistry.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/media/SyncMedia.h"
#include "syncui/MirrorModeBanner.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace orvelo;

constexpr double kFrameNs = 1e9 / 60.0;

void LinkStateChangeReachesTheBanner(benchmark::State& state) {
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    AppSettings settings(defaults);
    settings.syncEnabled.set(true);
    SettingsRegistry registry(settings);
    ProjectSettingsSync settingsSync(registry, settings, defaults);
    SyncEngine engine;
    SyncPairing pairing;
    pairing.peerName = QStringLiteral("Stage Left");
    pairing.role = SyncRole::backup;
    engine.setPairing(pairing);
    engine.setLinkState(SyncLinkState::connected);
    SyncMirror mirror;
    mirror.setLocalControl(false);
    SyncMedia media;
    SettingsNavigation navigation;
    MirrorModeBanner banner({settings, engine, mirror, media, settingsSync, navigation, {}});
    banner.resize(1280, banner.sizeHint().height());
    QImage canvas(banner.size(), QImage::Format_ARGB32_Premultiplied);

    bool connected = true;
    double worstNs = 0;
    for (auto _ : state) {
        connected = !connected;
        QElapsedTimer timer;
        timer.start();
        engine.setLinkState(connected ? SyncLinkState::connected : SyncLinkState::lost);
        banner.render(&canvas);
        const double ns = double(timer.nsecsElapsed());
        worstNs = std::max(worstNs, ns);
        // The replaced buttons go at the next turn of the loop, as in the application.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["worst_share_of_60Hz_frame"] = worstNs / kFrameNs;
}
BENCHMARK(LinkStateChangeReachesTheBanner)->Unit(benchmark::kMicrosecond);

}  // namespace
