// A frame-numbered clip made by ffmpeg plays on a simulated AJA card or DeckLink device, and
// while it plays trim OUT is set just ahead of the frame on the output, as the O key sets it
// at the playhead. By then the engine has frames past the new OUT decoded and queued, and
// the device holds some of them. Judged from what the device itself recorded: no frame at or
// past OUT reaches the output, the range's last frame does, and a looping clip wraps to IN
// there instead of ending.

#include <DeckLinkAPI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;

enum class Device { Aja, DeckLink };

struct TrimCase {
    const char* name;
    Device device;
    bool looping;
    // OUT is set this many frames past the frame on the output: 1 is the O key at the
    // playhead, where every frame the device holds is past OUT.
    int64_t outAhead;
    // Fast-forward consumes this many frames per output frame.
    int rate = 1;
};

void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }

constexpr double kRate = 25;
constexpr double kClipSeconds = 6;
// OUT is set once the clip has played this far, with the queues full.
constexpr int64_t kSetOutAfter = 25;
constexpr int64_t kLoopIn = 5;

int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return test::readFrameBand(v210, kPixelFormatV210, width, height, rowBytes);
}

class TrimOutWhilePlaying : public testing::TestWithParam<TrimCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook().loaded());
        test::installScreens({{"eDP-1", 1}});
    }
    void TearDown() override {
        player_.reset();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }
    static const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }
    Device device() const { return GetParam().device; }

    // A new player on the device, with nothing recorded yet.
    void attachFreshDevice() {
        player_.reset();
        if (device() == Device::Aja) {
            test::useDeckLinkDevices("[]");
            static int file = 0;
            test::useAjaCards("trim-out-" + std::to_string(file++) + ".json",
                              R"({"cards": [{"name": "Kona 5", "serial": "K5000003"}]})");
            driver_ = aja::SimulatedAjaDriver::fromEnvironment();
            ASSERT_TRUE(driver_);
            driver_->card(0)->setFrameNumberReader(readBand);
        } else {
            test::useAjaCards("", "");
            test::useDeckLinkDevices("[" + test::DeckLinkDeviceJson{}.text() + "]");
            hook().reset();
        }
        player_ = std::make_unique<VideoFilePlayer>();
        player_->setDefaultOutputFormat(1280, 720, kRate);
        ASSERT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
        ASSERT_EQ(player_->activeOutputKind(), device() == Device::Aja ? kSinkKindAJA : kSinkKindDeckLink);
    }

    // The clip frames the device was given from record `from` on, in order, but for those a
    // flush withdrew before the device showed them: what reached the output or is queued to.
    std::vector<int64_t> framesOnOutput(size_t from = 0) const {
        std::vector<int64_t> numbers;
        if (device() == Device::Aja) {
            const std::vector<aja::TransferRecord> records = driver_->card(0)->transfers();
            for (size_t index = from; index < records.size(); ++index)
                if (records[index].frameNumber >= 0 && !records[index].flushed)
                    numbers.push_back(records[index].frameNumber);
        } else {
            const std::vector<OrveloSimDeckLinkFrame> records = hook().frames();
            for (size_t index = from; index < records.size(); ++index)
                if (records[index].frameNumber >= 0 && records[index].result != bmdOutputFrameFlushed)
                    numbers.push_back(records[index].frameNumber);
        }
        return numbers;
    }
    size_t recordCount() const {
        return device() == Device::Aja ? driver_->card(0)->transfers().size() : hook().frames().size();
    }
    bool outputGot(int64_t frame, size_t from) const {
        const std::vector<int64_t> numbers = framesOnOutput(from);
        return std::find(numbers.begin(), numbers.end(), frame) != numbers.end();
    }

    // Plays the cued clip and sets OUT `outAhead` frames past the frame on the output, just
    // after the output moved on to it, so that the new OUT is in place well before the next
    // slot. Returns OUT.
    int64_t playAndSetOutAhead(const TrimCase& c) {
        VideoFilePlayer& player = *player_;
        const std::string clip = test::testMediaPath(test::flatFrameNumberedClip("25", kClipSeconds, 128, 1280, 720));
        EXPECT_TRUE(player.preloadAndShowFirstFrame(clip, 0));
        player.awaitFirstFrame();
        player.setLooping(c.looping);
        player.setLoopRange(c.looping ? kLoopIn : -1, -1);
        player.setPlaybackRate(c.rate);
        EXPECT_TRUE(player.play());
        EXPECT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= kSetOutAfter; }));
        const int64_t before = player.getCurrentFrameNumber();
        EXPECT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() != before; }));
        const int64_t out = player.getCurrentFrameNumber() + c.outAhead;
        player.setLoopRange(c.looping ? kLoopIn : -1, out);
        return out;
    }

    std::shared_ptr<InMemoryEngineSettings> settings_ = [] {
        auto settings = std::make_shared<InMemoryEngineSettings>();
        installEngineSettings(settings);
        return settings;
    }();
    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_;
};

std::vector<int64_t> atOrPast(const std::vector<int64_t>& frames, int64_t out) {
    std::vector<int64_t> past;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(past), [&](int64_t frame) { return frame >= out; });
    return past;
}

// The last frame inside the range that a write consuming `rate` frames reaches: OUT - 1 at
// normal speed.
bool atRangeEnd(int64_t frame, int64_t out, int rate) { return frame < out && frame >= out - rate; }

TEST_P(TrimOutWhilePlaying, NoFrameAtOrPastTheNewOutReachesTheOutput) {
    const TrimCase& c = GetParam();
    // The engine has until the device's slot for OUT to keep that frame off the output; a
    // machine that held the process off the processors for about as long leaves the attempt
    // unjudged.
    const double slotsAhead = std::ceil(double(c.outAhead) / c.rate);
    const auto margin = std::chrono::nanoseconds(int64_t((slotsAhead - 0.5) * 1e9 / kRate));
    orvelo::test::judgeWhileMachineKeepsTime(margin, [&](const orvelo::test::SchedulingJitterProbe&) {
        attachFreshDevice();
        if (HasFatalFailure()) return;
        VideoFilePlayer& player = *player_;
        const int64_t out = playAndSetOutAhead(c);
        if (HasFailure()) return;

        if (c.looping) {
            // Twice round the loop, then stopped.
            size_t from = recordCount();
            for (int wrap = 0; wrap < 2; ++wrap) {
                ASSERT_TRUE(test::waitUntil([&] { return outputGot(kLoopIn + 2, from); }));
                from = recordCount();
            }
            EXPECT_TRUE(player.isPlaying()) << "a looping clip goes on playing";
            player.stop();
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
            EXPECT_TRUE(atRangeEnd(player.getCurrentFrameNumber(), out, c.rate))
                << "the clip ends on frame " << player.getCurrentFrameNumber() << ", not at the end of the range";
        }

        const std::vector<int64_t> shown = framesOnOutput();
        EXPECT_EQ(atOrPast(shown, out), std::vector<int64_t>{}) << "OUT " << out;
        const auto end =
            std::find_if(shown.begin(), shown.end(), [&](int64_t frame) { return atRangeEnd(frame, out, c.rate); });
        ASSERT_NE(end, shown.end()) << "the range's last frame reached the output";
        if (c.looping) {
            EXPECT_NE(std::find(end, shown.end(), kLoopIn), shown.end()) << "the loop wrapped to IN";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimOutWhilePlaying,
                         testing::Values(TrimCase{"AjaOutAtPlayhead", Device::Aja, false, 1},
                                         TrimCase{"AjaOutInsideDeviceQueue", Device::Aja, false, 3},
                                         TrimCase{"AjaOutPastDeviceQueue", Device::Aja, false, 10},
                                         TrimCase{"AjaLoopingOutAtPlayhead", Device::Aja, true, 1},
                                         TrimCase{"AjaLoopingOutInsideDeviceQueue", Device::Aja, true, 3},
                                         TrimCase{"AjaFastForwardOutBeforeNextWrite", Device::Aja, false, 3, 4},
                                         TrimCase{"AjaFastForwardOutInsideDeviceQueue", Device::Aja, false, 9, 4},
                                         TrimCase{"DeckLinkOutAtPlayhead", Device::DeckLink, false, 1},
                                         TrimCase{"DeckLinkOutInsideDeviceQueue", Device::DeckLink, false, 2},
                                         TrimCase{"DeckLinkLoopingOutAtPlayhead", Device::DeckLink, true, 1},
                                         TrimCase{"DeckLinkLoopingOutInsideDeviceQueue", Device::DeckLink, true, 2}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelo::engine
