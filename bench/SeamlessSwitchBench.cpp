// The seamless switch at 1080p, paced by the preview's frame grid: a banded H.264 clip
// played into itself again, with a plain cut and through a one-second cross-fade. Goal: no
// output slot missed at the switch (longest interval one slot) and no frame repeated.
// switch_ready_ms: from the switch call until the next clip's first frame waits for its
// slot, the time a device's queue must outlast at the switch (three slots, 120 ms at 25p,
// on the DeckLink device). Mbps: the clip's bitrate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "ClipBitrate.h"
#include "FrameBand.h"
#include "TestMedia.h"
#include "engine/base/EngineClock.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/picture/TransitionSettings.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;

constexpr double kFps = 25.0;

struct Written {
    int64_t band;
    int64_t ns;
};

struct Noted {
    std::vector<Written> written;
    // When each wait for a slot began.
    std::vector<int64_t> waits;
};

// The preview's pacing, noting each frame's band and write time and each wait for a slot.
class NotingSink final : public IVideoOutputSink {
public:
    explicit NotingSink(Noted& noted, std::mutex& mutex) : noted_(noted), mutex_(mutex) {
        preview_.configure(VideoFormatSpec{1920, 1080, kFps, false});
    }
    int kind() const override { return kSinkKindPreview; }
    bool initialize() override { return preview_.initialize(); }
    void shutdown() override { preview_.shutdown(); }
    bool isReady() const override { return preview_.isReady(); }
    bool configure(const VideoFormatSpec& spec) override { return preview_.configure(spec); }
    void waitForNextFrameTime() override {
        {
            std::lock_guard lock(mutex_);
            noted_.waits.push_back(engineClockNs());
        }
        preview_.waitForNextFrameTime();
    }
    bool writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t bytes) override {
        const Written written{picture != nullptr ? test::readFrameBand(*picture) : -1, engineClockNs()};
        {
            std::lock_guard lock(mutex_);
            noted_.written.push_back(written);
        }
        return preview_.writeFrame(picture, audio, bytes);
    }

private:
    PreviewSink preview_;
    Noted& noted_;
    std::mutex& mutex_;
};

std::atomic<int> gEnded{0};
void noteEnded() { ++gEnded; }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void seamlessSwitch(benchmark::State& state, double transitionSeconds) {
    const std::string clip = test::testMediaPath(
        test::media::benchClip(test::media::BenchCodec::H264, 1920, 1080, "25", 2.0, {.frameBand = true}));
    if (clip.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    orvelo::bench::reportClipBitrate(state, clip);
    double longestSlots = 0;
    double longestReadyMs = 0;
    int64_t repeated = 0;
    for (auto _ : state) {
        Noted noted;
        const std::vector<Written>& written = noted.written;
        std::mutex mutex;
        VideoFilePlayer player;
        player.parts().sink.installOpened(std::make_unique<NotingSink>(noted, mutex));
        gEnded = 0;
        player.setVideoEndedCallback(noteEnded);
        player.loadVideoFile(clip);
        player.setOutgoingTransition(transitionSeconds > 0 ? kTransitionCrossFade : kTransitionNone, transitionSeconds,
                                     0, 0);
        player.preloadNextVideo(clip, false, -1, -1, false);
        player.play();
        waitFor([] { return gEnded.load() >= 1; }, 30s);
        const size_t atSwitch = [&] {
            std::lock_guard lock(mutex);
            return written.size();
        }();
        const int64_t switchedAt = engineClockNs();
        player.switchToNextVideo();
        waitFor([] { return gEnded.load() >= 2; }, 30s);
        player.setVideoEndedCallback(nullptr);

        std::lock_guard lock(mutex);
        if (atSwitch < written.size()) {
            // The last wait begun before the next clip's first write: its frame was ready then.
            const auto ready = std::upper_bound(noted.waits.begin(), noted.waits.end(), written[atSwitch].ns);
            if (ready != noted.waits.begin())
                longestReadyMs = std::max(longestReadyMs, double(*std::prev(ready) - switchedAt) / 1e6);
        }
        const double slotNs = 1e9 / kFps;
        for (size_t n = std::max<size_t>(atSwitch, 1) - 1; n + 1 < written.size() && n < atSwitch + 2; ++n)
            longestSlots = std::max(longestSlots, double(written[n + 1].ns - written[n].ns) / slotNs);
        for (size_t n = 1; n < written.size(); ++n)
            if (written[n].band >= 0 && written[n].band == written[n - 1].band) ++repeated;
    }
    state.counters["longest_interval_slots_at_switch"] = longestSlots;
    state.counters["switch_ready_ms"] = longestReadyMs;
    state.counters["repeated_frames"] = double(repeated);
}

void BM_SeamlessSwitch_Cut_1080p(benchmark::State& state) { seamlessSwitch(state, 0); }
void BM_SeamlessSwitch_CrossFade_1080p(benchmark::State& state) { seamlessSwitch(state, 1.0); }

}  // namespace

BENCHMARK(BM_SeamlessSwitch_Cut_1080p)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SeamlessSwitch_CrossFade_1080p)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace orvelo::engine::bench
