// Play on each simulated device: a ProRes HQ or H.264 clip is cued (loaded, its first frame
// parked on the output) and played at once, as an operator does, and the device's own
// record says how the frames met its frame slots:
//  - repeated_slots: slots that showed the picture before again because the next one was
//    not there in time;
//  - late_frames: frames that reached their slot late (after a repeat, or reported late or
//    dropped by the device);
//  - dropped: the frames the engine counts as dropped on the device over the examined play.
// playStart examines the first second of a 3 s clip; wholeClipPlay every frame of a 10 s
// 2160p50 ProRes HQ clip, the steady play that a decoder slower than the clip's rate fails
// once the frame queue has run dry. Averaged over the plays. Goal: 0 for each on an
// otherwise idle machine, at every format. The 2160p50 starts are measured again with an
// ordinary thread spinning on every core ("busy"), a machine busy with other work. Mbps:
// the clip's bitrate.

#include <DeckLinkAPI.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BusyCores.h"
#include "ClipBitrate.h"
#include "DeckLinkSinkRig.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;
namespace aja = devices::aja;
using orvelo::bench::reportClipBitrate;
using test::media::BenchCodec;

enum class Device { Aja, DeckLink };

// What one kind of play looks at: the clip's length and the seconds of play examined.
struct PlaySpan {
    double clipSeconds;
    double examinedSeconds;
};
constexpr PlaySpan kStart{3, 1};
constexpr PlaySpan kWholeClip{10, 10};

constexpr auto kCuePatience = 5s;
// Beyond the examined seconds themselves.
constexpr auto kRecordPatience = 10s;

bool waitFor(const auto& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Marks a picture of the clip 0 and the idle black -1 on the AJA card, from its middle row:
// black holds only the 10-bit levels 64 (luma) and 512 (chroma).
int64_t markClipPicture(const uint8_t* v210, int, int height, size_t rowBytes) {
    const auto* words = reinterpret_cast<const uint32_t*>(v210 + size_t(height / 2) * rowBytes);
    for (size_t word = 0; word < rowBytes / 4; ++word)
        for (int shift : {0, 10, 20}) {
            const uint32_t level = (words[word] >> shift) & 0x3FF;
            if (std::abs(int(level) - 64) > 4 && std::abs(int(level) - 512) > 4) return 0;
        }
    return -1;
}

// The DeckLink frames from record `from` on that reached the screen: a new timeline flushes
// the ones it replaces before they are shown.
std::vector<OrveloSimDeckLinkFrame> deckLinkFramesShown(size_t from) {
    std::vector<OrveloSimDeckLinkFrame> all = test::simulatedDeckLink().frames();
    all.erase(all.begin(), all.begin() + std::ptrdiff_t(std::min(from, all.size())));
    std::erase_if(all, [](const OrveloSimDeckLinkFrame& frame) { return frame.result == bmdOutputFrameFlushed; });
    return all;
}

// True once a picture of the clip is among the device's records from `from` on.
bool clipFrameReachedDevice(Device device, const aja::SimulatedAjaDriver* driver, size_t from) {
    const auto isClipFrame = [](const auto& record) { return record.frameNumber >= 0; };
    if (device == Device::Aja) {
        const std::vector<aja::TransferRecord> transfers = driver->card(0)->transfers();
        return std::any_of(transfers.begin() + std::ptrdiff_t(std::min(from, transfers.size())), transfers.end(),
                           isClipFrame);
    }
    const std::vector<OrveloSimDeckLinkFrame> frames = test::simulatedDeckLink().frames();
    return std::any_of(frames.begin() + std::ptrdiff_t(std::min(from, frames.size())), frames.end(), isClipFrame);
}

// The device's own record of one play: the first `frames` frames the play gave it.
test::OutputSlots playedSlots(Device device, const aja::SimulatedAjaDriver* driver, size_t before, size_t frames,
                              std::chrono::milliseconds patience) {
    if (device == Device::Aja) {
        std::vector<aja::TransferRecord> played;
        waitFor(
            [&] {
                played = driver->card(0)->transfers();
                return played.size() >= before + frames;
            },
            patience);
        played.erase(played.begin(), played.begin() + std::ptrdiff_t(std::min(before, played.size())));
        played.resize(std::min(frames, played.size()));
        return test::ajaOutputSlots(played);
    }
    std::vector<OrveloSimDeckLinkFrame> played;
    // Each frame is judged once it has left the screen.
    waitFor(
        [&] {
            played = deckLinkFramesShown(before);
            return played.size() >= frames && played[frames - 1].result != ORVELO_SIM_DECKLINK_PENDING;
        },
        patience);
    played.resize(std::min(frames, played.size()));
    return test::deckLinkOutputSlots(played);
}

size_t recordCount(Device device, const aja::SimulatedAjaDriver* driver) {
    return device == Device::Aja ? driver->card(0)->transfers().size() : test::simulatedDeckLink().frames().size();
}

void playCued(benchmark::State& state, Device device, BenchCodec codec, int width, int height, const char* rate,
              bool busy, PlaySpan span) {
    const double fps = rate == std::string("60000/1001") ? 60000.0 / 1001.0 : std::stod(rate);
    test::installScreens({{"eDP-1", 1}});
    std::shared_ptr<aja::SimulatedAjaDriver> driver;
    if (device == Device::Aja) {
        if (test::simulatedDeckLink().loaded()) test::useDeckLinkDevices("[]");
        test::useAjaCards("play-start-bench.json", R"({"cards": [{"name": "Kona 5", "serial": "K5000003"}]})");
        driver = aja::SimulatedAjaDriver::fromEnvironment();
        if (driver) driver->setFrameNumberReader(markClipPicture);
    } else {
        if (!test::simulatedDeckLink().loaded()) {
            state.SkipWithError("the simulated DeckLink library was not found");
            return;
        }
        test::useAjaCards("", "");
        test::useDeckLinkDevices("[" + test::DeckLinkDeviceJson{}.text() + "]");
    }
    const std::string clip = test::testMediaPath(test::media::benchClip(codec, width, height, rate, span.clipSeconds));
    // At most the frames after the parked first one, so that no idle picture after the clip is judged.
    const size_t examined =
        size_t(std::min(std::lround(span.examinedSeconds * fps), std::lround(span.clipSeconds * fps) - 1));
    const auto patience = kRecordPatience + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::duration<double>(span.examinedSeconds));

    double repeated = 0;
    double late = 0;
    double dropped = 0;
    double frames = 0;
    const orvelo::bench::BusyCores load(busy);
    for (auto _ : state) {
        auto player = std::make_unique<VideoFilePlayer>();
        player->setDefaultOutputFormat(width, height, fps);
        // Cued: the operator plays as soon as the parked first frame is on the output.
        const size_t beforeCue = recordCount(device, driver.get());
        const bool cued = !clip.empty() && player->initializeAJADevice(0) && player->preloadAndShowFirstFrame(clip, 0);
        if (cued) player->awaitFirstFrame();
        if (!cued || !waitFor([&] { return clipFrameReachedDevice(device, driver.get(), beforeCue); }, kCuePatience)) {
            state.SkipWithError("the simulated device or the clip did not come up");
            break;
        }
        const size_t before = recordCount(device, driver.get());
        player->play();
        const test::OutputSlots slots = playedSlots(device, driver.get(), before, examined, patience);
        VideoFilePlayer::DeviceMetrics metrics;
        if (player->getDeviceMetrics(metrics)) dropped += double(metrics.framesDropped);
        player->stop();
        player.reset();
        repeated += double(slots.repeatedSlots);
        late += slots.lateFrames;
        frames += slots.frames;
    }
    test::useAjaCards("", "");
    state.counters["repeated_slots"] = benchmark::Counter(repeated, benchmark::Counter::kAvgIterations);
    state.counters["late_frames"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    state.counters["dropped"] = benchmark::Counter(dropped, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    if (!clip.empty()) reportClipBitrate(state, clip);
}

void playStart(benchmark::State& state, Device device, BenchCodec codec, int width, int height, const char* rate,
               bool busy) {
    playCued(state, device, codec, width, height, rate, busy, kStart);
}

void wholeClipPlay(benchmark::State& state, Device device) {
    playCued(state, device, BenchCodec::ProResHq, 3840, 2160, "50", false, kWholeClip);
}

#define PLAY_START_LOADED(device, codec, name, width, height, rate, busy)                                           \
    BENCHMARK_CAPTURE(playStart, device##_##codec##_##name, Device::device, BenchCodec::codec, width, height, rate, \
                      busy)                                                                                         \
        ->Iterations(3)                                                                                             \
        ->Unit(benchmark::kMillisecond)                                                                             \
        ->UseRealTime()
#define PLAY_START(device, codec, name, width, height, rate) \
    PLAY_START_LOADED(device, codec, name, width, height, rate, false)

// The same formats on each device; 2160p50 on a busy machine too.
#define PLAY_START_ON(device)                                                  \
    PLAY_START(device, ProResHq, 1080p25, 1920, 1080, "25");                   \
    PLAY_START(device, ProResHq, 1080p5994, 1920, 1080, "60000/1001");         \
    PLAY_START(device, ProResHq, 2160p25, 3840, 2160, "25");                   \
    PLAY_START(device, ProResHq, 2160p50, 3840, 2160, "50");                   \
    PLAY_START(device, H264, 2160p25, 3840, 2160, "25");                       \
    PLAY_START(device, H264, 2160p50, 3840, 2160, "50");                       \
    PLAY_START_LOADED(device, ProResHq, 2160p50_busy, 3840, 2160, "50", true); \
    PLAY_START_LOADED(device, H264, 2160p50_busy, 3840, 2160, "50", true)

PLAY_START_ON(Aja);
PLAY_START_ON(DeckLink);

BENCHMARK_CAPTURE(wholeClipPlay, Aja_ProResHq_2160p50, Device::Aja)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(wholeClipPlay, DeckLink_ProResHq_2160p50, Device::DeckLink)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#undef PLAY_START_ON
#undef PLAY_START
#undef PLAY_START_LOADED

}  // namespace
}  // namespace orvelo::engine::bench
