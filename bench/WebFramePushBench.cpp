// A web page's snapshot to the engine: one 1080p frame through the frame pusher into a real
// engine player, from the ingest on the main thread to its answer there. The answer's own
// measure (drawing plus push, without the queue's wait) is reported beside it. The snapshot
// rate backs off when this approaches a frame's interval.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdint>

#include "engine/player_api.h"
#include "web/LiveSynthPushGate.h"
#include "web/WebFramePusher.h"

namespace {

using namespace orvelo;

void pushSnapshots(benchmark::State& state, QSize imageSize) {
    orvelo_player* player = player_create();
    player_set_default_output_format(player, 1920, 1080, 25.0);
    LiveSynthPushGate gate;
    gate.setPlayerRef(player);
    {
        WebFramePusher pusher(QStringLiteral("/ORVELO-Web/bench.orveloweb"), gate);
        QImage snapshot(imageSize, QImage::Format_ARGB32_Premultiplied);
        snapshot.fill(Qt::white);
        double drawAndPushMs = 0;
        for (auto _ : state) {
            bool answered = false;
            std::int32_t code = 0;
            pusher.ingest(snapshot, 1920, 1080, [&](std::int32_t result, double ms) {
                code = result;
                drawAndPushMs += ms;
                answered = true;
            });
            while (!answered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (code != 1) {
                state.SkipWithError("the engine did not cache the frame");
                break;
            }
        }
        state.counters["draw_and_push_ms"] = drawAndPushMs / double(state.iterations());
    }
    gate.setPlayerRef(nullptr);
    player_destroy(player);
}

// The 1:1 path: an opaque snapshot of the raster's own size is copied.
void BM_WebPushHdSnapshotOneToOne(benchmark::State& state) { pushSnapshots(state, {1920, 1080}); }
BENCHMARK(BM_WebPushHdSnapshotOneToOne)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 5:4 snapshot scaled with smoothing into the raster between black bars.
void BM_WebPushFittedSnapshot(benchmark::State& state) { pushSnapshots(state, {1280, 1024}); }
BENCHMARK(BM_WebPushFittedSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
