// Reverse play at step 1 on 1080p long-GOP H.264 (a key frame every 50 frames): every
// batch of a run from the clip's end decodes forwards from its key frame, and must be
// done within the time its frames take to show, so that the display never waits.
// Counters: the slowest and the mean batch's decode time and the slowest as a share of
// a batch's display time (goal below 1). Mbps: the clip's bitrate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "ClipBitrate.h"
#include "TestMedia.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/ReversePlayback.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

void BM_ReverseBatchDecode_H264_1080p(benchmark::State& state) {
    const std::string path = test::testMediaPath(test::media::h264At1080p());
    VideoFilePlayer player;
    if (path.empty() || !player.loadVideoFile(path)) {
        state.SkipWithError("the clip could not be made or loaded");
        return;
    }
    orvelo::bench::reportClipBitrate(state, path);
    const VideoFileInfo clip = player.getFileInfo();
    ClipMedia& media = player.parts().media;
    const ReverseSource source{.path = media.videoPath(),
                               .videoTrackIndex = media.videoTrackIndex(),
                               .pixelFormat = media.decodeFormat(),
                               .frameRate = clip.frameRate,
                               .durationSeconds = clip.duration};
    constexpr int kStep = 1;
    const int batchFrames = reverseBatchFrames(kStep);
    const std::atomic<bool> keepGoing{true};
    double slowestSeconds = 0;
    double totalSeconds = 0;
    int batches = 0;
    for (auto _ : state) {
        // The batches of a reverse run from the last frame down to the first.
        for (int64_t end = clip.totalFrames - 2; end >= 0; end -= batchFrames) {
            ReverseBatch batch;
            const int64_t start = std::max<int64_t>(end - (batchFrames - 1), 0);
            const auto began = std::chrono::steady_clock::now();
            decodeReverseBatchForward(source, start, end, kStep, keepGoing, batch);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            if (batch.size() != size_t(end - start + 1)) {
                state.SkipWithError("a batch came back short");
                return;
            }
            slowestSeconds = std::max(slowestSeconds, seconds);
            totalSeconds += seconds;
            ++batches;
        }
    }
    const double displaySeconds = batchFrames / clip.frameRate;
    state.counters["slowest_batch_ms"] = slowestSeconds * 1000;
    state.counters["mean_batch_ms"] = batches > 0 ? totalSeconds / batches * 1000 : 0;
    state.counters["batch_display_ms"] = displaySeconds * 1000;
    state.counters["slowest_x_display"] = slowestSeconds / displaySeconds;
}

BENCHMARK(BM_ReverseBatchDecode_H264_1080p)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace orvelo::engine::bench
