// Reverse shuttle at the J key's 2× and 4× on UHD H.264 delivery files (a key frame every 50
// frames) played to the simulated DeckLink device at 25p, from the clip's end back to its
// start. From the device's own record, after the run's first picture:
//  - repeated_slots: slots that showed a picture again because the next one was not decoded
//    in time: written again while the next batch decoded, or reported late or dropped;
//  - pictures: the pictures the run showed.
// Averaged over the runs. Goal: 0 repeated slots on an otherwise idle machine. Mbps: the
// clip's bitrate.

#include <DeckLinkAPI.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClipBitrate.h"
#include "DeckLinkSinkRig.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "TestMedia.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;
using test::media::BenchCodec;

constexpr double kShuttleClipSeconds = 4;
constexpr auto kShuttlePatience = 60s;

bool waitPatiently(const auto& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kShuttlePatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The clip's frames the device showed from record `from` on, once each has left the screen;
// a new timeline flushes the ones it replaces before they are shown.
std::vector<OrveloSimDeckLinkFrame> framesShown(size_t from) {
    std::vector<OrveloSimDeckLinkFrame> shown;
    waitPatiently([&] {
        shown = test::simulatedDeckLink().frames();
        shown.erase(shown.begin(), shown.begin() + std::ptrdiff_t(std::min(from, shown.size())));
        std::erase_if(shown, [](const OrveloSimDeckLinkFrame& frame) {
            return frame.frameNumber < 0 || frame.result == bmdOutputFrameFlushed;
        });
        return std::none_of(shown.begin(), shown.end(), [](const OrveloSimDeckLinkFrame& frame) {
            return frame.result == ORVELO_SIM_DECKLINK_PENDING;
        });
    });
    return shown;
}

void reverseShuttle(benchmark::State& state, int step) {
    if (!test::simulatedDeckLink().loaded()) {
        state.SkipWithError("the simulated DeckLink library was not found");
        return;
    }
    test::installScreens({{"eDP-1", 1}});
    test::useAjaCards("", "");
    test::useDeckLinkDevices("[" + test::DeckLinkDeviceJson{}.text() + "]");
    const std::string clip = test::testMediaPath(
        test::media::benchClip(BenchCodec::H264, 3840, 2160, "25", kShuttleClipSeconds, {.frameBand = true}));

    double repeated = 0;
    double pictures = 0;
    for (auto _ : state) {
        auto player = std::make_unique<VideoFilePlayer>();
        player->setDefaultOutputFormat(3840, 2160, 25);
        const int64_t from = int64_t(kShuttleClipSeconds * 25) - 1;
        if (clip.empty() || !player->initializeAJADevice(0) || !player->loadVideoFile(clip) ||
            !player->seekToFrame(from) || !waitPatiently([&] {
                const auto frames = test::simulatedDeckLink().frames();
                return !frames.empty() && frames.back().frameNumber == from;
            })) {
            state.SkipWithError("the simulated device or the clip did not come up");
            break;
        }
        const size_t before = test::simulatedDeckLink().frames().size();
        player->startReverse(step);
        waitPatiently([&] { return !player->isReversing(); });
        const std::vector<OrveloSimDeckLinkFrame> shown = framesShown(before);
        // Past the run's first picture and the copies its fresh timeline is primed with.
        size_t first = 0;
        while (first < shown.size() && shown[first].frameNumber == shown.front().frameNumber) ++first;
        for (size_t index = first; index < shown.size(); ++index) {
            if (shown[index].frameNumber == shown[index - 1].frameNumber)
                ++repeated;
            else
                ++pictures;
        }
        if (first < shown.size())
            repeated += double(test::deckLinkOutputSlots(std::vector<OrveloSimDeckLinkFrame>(
                                                             shown.begin() + std::ptrdiff_t(first), shown.end()))
                                   .repeatedSlots);
        player.reset();
    }
    state.counters["repeated_slots"] = benchmark::Counter(repeated, benchmark::Counter::kAvgIterations);
    state.counters["pictures"] = benchmark::Counter(pictures, benchmark::Counter::kAvgIterations);
    if (!clip.empty()) orvelo::bench::reportClipBitrate(state, clip);
}

BENCHMARK_CAPTURE(reverseShuttle, H264_2160p25_2x, 2)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(reverseShuttle, H264_2160p25_4x, 4)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvelo::engine::bench
