// A start instant armed through the C interface on a player whose output is a simulated
// AJA card, as the sync link arms one: how far from the instant the clip's first frame
// reaches the card, for the card's aligned deadline and for any instant. Each start parks the clip on its first frame
// (which the card shows at once), arms an instant 200 ms ahead and plays: the next frame is the one held for it. Goal:
// the first frame within one frame of the instant (the aligned deadline the card's ring offers).
// Mbps: the clip's bitrate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClipBitrate.h"
#include "FrameBand.h"
#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/FourCC.h"
#include "engine/player_api.h"

namespace orvelo::bench {
namespace {

namespace aja = devices::aja;
namespace media = engine::test;
using engine::test::media::BenchCodec;

constexpr double kFps = 25;
constexpr int64_t kFrameNs = int64_t(1e9 / kFps);
constexpr double kLeadMs = 200;
constexpr int64_t kLeadNs = int64_t(kLeadMs * 1e6);
constexpr auto kArrivalLimit = std::chrono::seconds(5);

// When the card next received a picture of the clip, on the engine's clock; 0 = not yet.
// The card calls its reader without a context, on the thread that transfers.
std::atomic<int64_t> firstFrameArrival{0};

int64_t noteFirstFrame(const uint8_t* v210, int width, int height, size_t rowBytes) {
    const int64_t now = player_clock_now_ns();
    const int64_t frame = media::readFrameBand(v210, engine::kPixelFormatV210, width, height, rowBytes);
    int64_t unseen = 0;
    if (frame >= 0) firstFrameArrival.compare_exchange_strong(unseen, now);
    return frame;
}

std::string cardStableId() {
    std::array<COutputDeviceInfo, 8> outputs{};
    const int count = zk_get_output_devices(outputs.data(), int32_t(outputs.size()));
    for (int index = 0; index < count; ++index)
        if (outputs[size_t(index)].kind == 0) return outputs[size_t(index)].stableID;
    return {};
}

bool waitForArrival() {
    const auto deadline = std::chrono::steady_clock::now() + kArrivalLimit;
    while (firstFrameArrival.load() == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The card's aligned deadline is on the wall clock; the start gate waits on the engine's.
int64_t alignedInstant(orvelo_player* player) {
    const int64_t wallDeadline = player_aligned_play_deadline_wall_ns(player, kLeadMs);
    const int64_t wallNow =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return player_clock_now_ns() + (wallDeadline - wallNow);
}

struct PlayerDeleter {
    void operator()(orvelo_player* player) const { player_destroy(player); }
};

// Argument 1: the instant is the card's aligned deadline (on its frame grid); 0: any instant,
// which the card can only meet at its next frame slot.
void BM_AjaGateToFirstTransfer(benchmark::State& state) {
    const bool aligned = state.range(0) != 0;
    const std::string cards = media::writeScratchFile("gate-bench-cards.json", R"({"cards": [{"name": "Kona 5"}]})");
    setenv(aja::kSimulatedCardsVariable, cards.c_str(), 1);
    aja::SimulatedAjaDriver::fromEnvironment()->setFrameNumberReader(noteFirstFrame);
    const std::string clip = media::testMediaPath(
        engine::test::media::benchClip(BenchCodec::H264, 1920, 1080, "25", 4, {.frameBand = true}));

    std::unique_ptr<orvelo_player, PlayerDeleter> player(player_create());
    player_set_default_output_format(player.get(), 1920, 1080, kFps);
    if (clip.empty() || !player_initialize_output_by_stable_id(player.get(), cardStableId().c_str()) ||
        !player_load_media(player.get(), clip.c_str(), nullptr, 0)) {
        state.SkipWithError("the simulated card or the clip did not come up");
        return;
    }
    reportClipBitrate(state, clip);

    std::vector<double> errorsInFrames;
    for (auto _ : state) {
        state.PauseTiming();
        player_pause(player.get());
        player_seek_to_frame(player.get(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the parked frame is on the card
        firstFrameArrival.store(0);
        state.ResumeTiming();

        const int64_t instant = aligned ? alignedInstant(player.get()) : player_clock_now_ns() + kLeadNs;
        player_arm_start_gate(player.get(), instant);
        player_play(player.get());
        if (!waitForArrival()) {
            state.SkipWithError("no frame reached the card after the play");
            break;
        }
        errorsInFrames.push_back(double(firstFrameArrival.load() - instant) / double(kFrameNs));
    }
    player_pause(player.get());
    player.reset();
    unsetenv(aja::kSimulatedCardsVariable);
    if (errorsInFrames.empty()) return;

    double sum = 0;
    double worst = 0;
    int early = 0;
    for (const double error : errorsInFrames) {
        sum += error;
        worst = std::max(worst, std::abs(error));
        if (error < 0) ++early;
    }
    state.counters["mean_error_frames"] = sum / double(errorsInFrames.size());
    state.counters["worst_error_frames"] = worst;
    state.counters["early_starts"] = early;
    state.counters["goal_frames"] = 1.0;
}
BENCHMARK(BM_AjaGateToFirstTransfer)->ArgName("aligned")->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo::bench
