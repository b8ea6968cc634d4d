// A long looping show: a 1080p clip loops for 20 minutes at its own rate on two cores,
// without sound and with stereo AAC (whose reader seeks back at each wrap as well).
// Reports the process's resident memory once the first wrap is behind (the pools have
// their size) and at the end, its growth in percent (goal: within a few percent), the
// frame slots the output missed (goal 0), and what the wraps cost the decoder: the
// longest and mean time from the last frame queued to the reader standing at IN again,
// the longest gap between two frames queued otherwise, and the lowest fill of the frame
// queue against its depth, overall and in the second after a wrap (a wrap that empties
// the queue misses slots); Mbps, the clip's bitrate. Runs in real time, so it is a benchmark of its own:
// build/bench/orvelo_loop_memory_bench; ORVELO_LOOP_MINUTES=3 shortens the show.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchPlayback.h"
#include "ClipBitrate.h"
#include "CoreLimit.h"
#include "DecoderWrapWatch.h"
#include "TestMedia.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kShowLength = std::chrono::minutes(20);
constexpr auto kWarmUp = 10s;  // past the first wraps of the 4-second clip

// The show's length: twenty minutes unless ORVELO_LOOP_MINUTES asks for fewer or more.
std::chrono::seconds showLength() {
    const char* minutes = std::getenv("ORVELO_LOOP_MINUTES");
    const double asked = minutes ? std::atof(minutes) : 0;
    if (asked > 0) return std::chrono::seconds(std::llround(asked * 60));
    return kShowLength;
}

// Resident memory of this process in MiB, from /proc.
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The benchmarks' 1080p H.264 clip with a stereo AAC sound.
test::MediaRecipe h264At1080pWithAac() {
    return test::media::benchClip(test::media::BenchCodec::H264, 1920, 1080, "25", 4,
                                  {.soundChannels = 2, .soundCodec = "aac"});
}

void loopShow(benchmark::State& state, const test::MediaRecipe& recipe) {
    const std::string path = test::testMediaPath(recipe);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    orvelo::bench::reportClipBitrate(state, path);
    const CoreLimit cores(2);
    double startMiB = 0;
    double endMiB = 0;
    double missedSlots = 0;
    DecoderWrapWatch::Report wraps;
    int queueDepth = 0;
    for (auto _ : state) {
        VideoFilePlayer player;
        player.loadVideoFile(path);
        const double fps = player.getFileInfo().frameRate;
        player.parts().sink.install(std::make_unique<PacedSink>(fps));
        player.setLooping(true);
        player.play();
        std::this_thread::sleep_for(kWarmUp);
        const BufferMonitor& monitor = player.parts().bufferMonitor;
        const int64_t fromFrame = monitor.framesProcessed();
        const auto from = std::chrono::steady_clock::now();
        startMiB = residentMiB();
        DecoderWrapWatch watch(player.parts().run, player.parts().frameQueue);
        std::this_thread::sleep_for(showLength() - kWarmUp);
        wraps = watch.finish();
        queueDepth = player.parts().frameQueue.capacity();
        endMiB = residentMiB();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        const double played = double(monitor.framesProcessed() - fromFrame);
        // One slot of slack for the frame in flight at either end.
        missedSlots = std::max(0.0, std::floor(seconds * fps) - played - 1);
        player.stop();
    }
    state.counters["rss_start_MiB"] = startMiB;
    state.counters["rss_end_MiB"] = endMiB;
    state.counters["rss_growth_pct"] = startMiB > 0 ? (endMiB - startMiB) / startMiB * 100 : 0;
    state.counters["missed_slots"] = missedSlots;
    state.counters["wraps"] = wraps.wraps;
    state.counters["wrap_longest_ms"] = wraps.longestWrapMs;
    state.counters["wrap_mean_ms"] = wraps.meanWrapMs;
    state.counters["frame_gap_longest_ms"] = wraps.longestFrameGapMs;
    state.counters["queue_lowest"] = wraps.lowestQueueLevel;
    state.counters["queue_lowest_after_wrap"] = wraps.lowestQueueLevelAfterWrap;
    state.counters["queue_depth"] = queueDepth;
}

void BM_LoopMemory_H264_1080p(benchmark::State& state) { loopShow(state, test::media::h264At1080p()); }
void BM_LoopMemory_H264_1080p_WithAac(benchmark::State& state) { loopShow(state, h264At1080pWithAac()); }

BENCHMARK(BM_LoopMemory_H264_1080p)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LoopMemory_H264_1080p_WithAac)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace orvelo::engine::bench
