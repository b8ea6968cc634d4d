// Reverse shuttle at the J key's 2× and 4× on UHD H.264 delivery files (a key frame every 50
// frames) played to the simulated DeckLink device at 25p, from the clip's end back to its
// start. From the device's own record, after the run's first picture:
//  - repeated_slots: slots that showed a picture again because the next one was not decoded
//    in time: written again while the next batch decoded, or reported late or dropped;
//  - pictures: the pictures the run showed.
// Averaged over the runs. Goal: 0 repeated slots on an otherwise idle machine. Mbps: the
// clip's bitrate.
//
// The J key's whole ladder in one run, on each simulated device: 2×, then 4×, 8×, 16×, 32×
// and round to 2× again, each press once the speed before has shown a few pictures, idle
// and with an ordinary thread spinning on every core ("busy"). Beside repeated_slots and
// pictures over the whole run:
//  - held_at_change: the slots beyond its own that each press held a picture on air for
//    (a fresh queue primed with copies, or a wait for the new speed's first pictures): the
//    last picture given before the press and the first one after it (the two after it when
//    a flush took it back), each from its arrival to the next picture's, summed over the
//    presses. What the change itself cost, where repeated_slots also counts the top
//    speeds, which decode every frame of a long stretch for each picture, falling behind
//    the output.
// Goal: 0 held_at_change on an idle machine.

#include <DeckLinkAPI.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BusyCores.h"
#include "ClipBitrate.h"
#include "DeckLinkSinkRig.h"
#include "FrameBand.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;
namespace aja = devices::aja;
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

// The ladder's helpers, apart from the other benchmarks built into the same unit.
namespace ladder {

enum class Device { Aja, DeckLink };

constexpr double kLadderClipSeconds = 20;
// The J key's ladder from 2×, and the pictures each speed shows before the next press.
constexpr int kLadder[] = {4, 8, 16, 32, 2};
constexpr int kPicturesPerSpeed = 6;
// One write of a run on either device: the picture it carried, whether it was the picture
// before again, and the slot it arrived in: the card's vertical interrupt on the AJA card,
// the write's place in the timeline on the DeckLink device.
struct Slot {
    int64_t frame = 0;
    bool repeat = false;
    uint64_t arrival = 0;
};

// The slots of the run from record `from` on, in order, once each has left the screen.
std::vector<Slot> runSlots(Device device, const aja::SimulatedAjaDriver* driver, size_t from, int64_t& deviceRepeats) {
    std::vector<Slot> slots;
    const auto markWrittenAgain = [&slots](int64_t frame, uint64_t arrival) {
        slots.push_back({frame, !slots.empty() && slots.back().frame == frame, arrival});
    };
    if (device == Device::Aja) {
        std::vector<aja::TransferRecord> played = driver->card(0)->transfers();
        played.erase(played.begin(), played.begin() + std::ptrdiff_t(std::min(from, played.size())));
        std::erase_if(played,
                      [](const aja::TransferRecord& record) { return record.frameNumber < 0 || record.flushed; });
        for (const aja::TransferRecord& record : played) markWrittenAgain(record.frameNumber, record.verticalInterrupt);
        deviceRepeats = played.size() > 1 ? test::ajaOutputSlots(played, 1).repeatedSlots : 0;
        return slots;
    }
    const std::vector<OrveloSimDeckLinkFrame> shown = framesShown(from);
    for (const OrveloSimDeckLinkFrame& frame : shown) markWrittenAgain(frame.frameNumber, slots.size());
    deviceRepeats = shown.size() > 1
                        ? test::deckLinkOutputSlots(std::vector<OrveloSimDeckLinkFrame>(shown.begin() + 1, shown.end()))
                              .repeatedSlots
                        : 0;
    return slots;
}

size_t recordCount(Device device, const aja::SimulatedAjaDriver* driver) {
    return device == Device::Aja ? driver->card(0)->transfers().size() : test::simulatedDeckLink().frames().size();
}

int64_t lastRecordedFrame(Device device, const aja::SimulatedAjaDriver* driver) {
    if (device == Device::Aja) {
        const std::vector<aja::TransferRecord> all = driver->card(0)->transfers();
        return all.empty() ? -1 : all.back().frameNumber;
    }
    const std::vector<OrveloSimDeckLinkFrame> all = test::simulatedDeckLink().frames();
    return all.empty() ? -1 : all.back().frameNumber;
}

void reverseShuttleLadder(benchmark::State& state, Device device, bool busy) {
    if (!test::simulatedDeckLink().loaded()) {
        state.SkipWithError("the simulated DeckLink library was not found");
        return;
    }
    test::installScreens({{"eDP-1", 1}});
    std::shared_ptr<aja::SimulatedAjaDriver> driver;
    if (device == Device::Aja) {
        driver = test::useOnlyAjaCard("reverse-ladder-bench", test::readV210FrameBand);
    } else {
        test::useOnlyDeckLinkDevice();
    }
    const std::string clip = test::testMediaPath(
        test::media::benchClip(BenchCodec::H264, 3840, 2160, "25", kLadderClipSeconds, {.frameBand = true}));

    double repeated = 0;
    double heldAtChange = 0;
    double pictures = 0;
    const orvelo::bench::BusyCores load(busy);
    for (auto _ : state) {
        auto player = std::make_unique<VideoFilePlayer>();
        player->setDefaultOutputFormat(3840, 2160, 25);
        const int64_t from = int64_t(kLadderClipSeconds * 25) - 1;
        if (clip.empty() || (device == Device::Aja && !driver) || !player->initializeAJADevice(0) ||
            !player->loadVideoFile(clip) || !player->seekToFrame(from) ||
            !waitPatiently([&] { return lastRecordedFrame(device, driver.get()) == from; })) {
            state.SkipWithError("the simulated device or the clip did not come up");
            break;
        }
        const size_t before = recordCount(device, driver.get());
        // The picture last given to the device at each press.
        std::vector<int64_t> pressedOn;
        player->startReverse(2);
        int64_t below = from;
        int step = 2;
        for (int next : kLadder) {
            below -= int64_t(step) * kPicturesPerSpeed;
            if (!waitPatiently(
                    [&] { return !player->isReversing() || lastRecordedFrame(device, driver.get()) <= below; }) ||
                !player->isReversing())
                break;
            pressedOn.push_back(lastRecordedFrame(device, driver.get()));
            player->startReverse(next);
            step = next;
        }
        waitPatiently([&] { return !player->isReversing(); });
        int64_t deviceRepeats = 0;
        const std::vector<Slot> slots = runSlots(device, driver.get(), before, deviceRepeats);
        // Past the run's first picture and the copies its fresh queue is primed with.
        size_t first = 0;
        while (first < slots.size() && slots[first].frame == slots.front().frame) ++first;
        for (size_t index = first; index < slots.size(); ++index) {
            if (slots[index].repeat)
                ++repeated;
            else
                ++pictures;
        }
        for (int64_t frame : pressedOn) {
            // The picture on air at the press and the one after it: the slots from each one's
            // arrival to the next picture's, beyond the one it is due. A flush may have taken
            // the pressed picture back before it was shown: then the two after it.
            auto at = std::find_if(slots.begin(), slots.end(), [frame](const Slot& s) { return s.frame <= frame; });
            for (int picture = 0; picture < 2 && at != slots.end(); ++picture) {
                const auto next = std::find_if(at, slots.end(), [&](const Slot& s) { return s.frame != at->frame; });
                if (next == slots.end()) break;
                heldAtChange += double(std::max<int64_t>(int64_t(next->arrival - at->arrival) - 1, 0));
                at = next;
            }
        }
        repeated += double(deviceRepeats);
        player.reset();
    }
    test::useAjaCards("", "");
    state.counters["repeated_slots"] = benchmark::Counter(repeated, benchmark::Counter::kAvgIterations);
    state.counters["held_at_change"] = benchmark::Counter(heldAtChange, benchmark::Counter::kAvgIterations);
    state.counters["pictures"] = benchmark::Counter(pictures, benchmark::Counter::kAvgIterations);
    if (!clip.empty()) orvelo::bench::reportClipBitrate(state, clip);
}

#define REVERSE_LADDER(device, name, busy)                                                      \
    BENCHMARK_CAPTURE(reverseShuttleLadder, device##_H264_2160p25_##name, Device::device, busy) \
        ->Iterations(2)                                                                         \
        ->Unit(benchmark::kMillisecond)                                                         \
        ->UseRealTime()

REVERSE_LADDER(Aja, ladder, false);
REVERSE_LADDER(Aja, ladder_busy, true);
REVERSE_LADDER(DeckLink, ladder, false);
REVERSE_LADDER(DeckLink, ladder_busy, true);

}  // namespace ladder

}  // namespace
}  // namespace orvelo::engine::bench
