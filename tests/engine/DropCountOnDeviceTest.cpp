// Frames lost on a simulated output device while a frame-numbered clip made by ffmpeg plays:
// played frames the AJA card refuses, and slots a DeckLink device repeats when reverse
// play falls behind its clock. Each frame that never reaches the output and each slot the
// device shows again counts once, in the drops the operator sees while it plays and in the
// run's final statistics line. Judged against what the device itself recorded.

#include <DeckLinkAPI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "FinalStats.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "OutputSlots.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;
using namespace std::chrono_literals;

constexpr double kRate = 25;
constexpr double kClipSeconds = 4;
constexpr auto kSlot = std::chrono::nanoseconds(int64_t(1e9 / kRate));

// 720p25 H.264 with a key frame every 12 frames, the frame number in its band: cheap to
// decode forwards and backwards.
std::string bandedClip() {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", kClipSeconds, 1280, 720);
    const std::vector<std::string> encoding{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                            "-g",   "12",      "-bf",     "0",        "-crf",     "23"};
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    return test::testMediaPath({"drops-h264-720p25-gop12.mov", arguments});
}

int64_t readCardBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return test::readFrameBand(v210, kPixelFormatV210, width, height, rowBytes);
}

// The DeckLink device takes the picture at this index, counted among those carrying a clip
// frame from the arming on, only after sleeping: it falls behind its clock meanwhile. -1
// holds none.
std::atomic<int> heldSchedule{-1};
std::atomic<int> schedulesSinceArming{0};

int64_t readBandHoldingOne(const uint8_t* pixels, uint32_t pixelFormat, int width, int height, size_t rowBytes) {
    const int64_t frame = test::readFrameBand(pixels, pixelFormat, width, height, rowBytes);
    if (frame >= 0 && schedulesSinceArming.fetch_add(1) == heldSchedule.load()) std::this_thread::sleep_for(6 * kSlot);
    return frame;
}

// The clip frames the DeckLink device showed among its records [from, to): neither flushed
// nor idle pictures.
std::vector<OrveloSimDeckLinkFrame> deckLinkPlayed(const std::vector<OrveloSimDeckLinkFrame>& all, size_t from,
                                                   size_t to) {
    std::vector<OrveloSimDeckLinkFrame> played;
    for (size_t index = from; index < std::min(to, all.size()); ++index)
        if (all[index].frameNumber >= 0 && all[index].result != bmdOutputFrameFlushed) played.push_back(all[index]);
    return played;
}

class DropCountOnDevice : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::simulatedDeckLink().loaded());
        test::installScreens({{"eDP-1", 1}});
        clip_ = bandedClip();
        ASSERT_FALSE(clip_.empty()) << "ffmpeg could not make the clip";
    }
    void TearDown() override {
        player_.reset();
        heldSchedule = -1;
        test::simulatedDeckLink().readFrameBands();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }

    void attachAjaCard() {
        player_.reset();
        driver_ = test::useOnlyAjaCard("drops", readCardBand);
        ASSERT_TRUE(driver_);
        attachPlayer(kSinkKindAJA);
    }
    void attachDeckLink() {
        player_.reset();
        test::useOnlyDeckLinkDevice();
        attachPlayer(kSinkKindDeckLink);
    }
    void attachPlayer(int kind) {
        player_ = std::make_unique<VideoFilePlayer>();
        player_->setDefaultOutputFormat(1280, 720, kRate);
        player_->setAJAOutputMode(true);
        ASSERT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
        ASSERT_EQ(player_->activeOutputKind(), kind);
    }

    // The largest drop count the device reported while `busy` held.
    uint64_t mostDroppedWhile(const std::function<bool()>& busy) {
        uint64_t most = 0;
        EXPECT_TRUE(test::waitUntil([&] {
            VideoFilePlayer::DeviceMetrics metrics;
            if (player_->getDeviceMetrics(metrics)) most = std::max(most, metrics.framesDropped);
            return !busy();
        }));
        return most;
    }

    std::string clip_;
    std::shared_ptr<InMemoryEngineSettings> settings_ = test::installFreshEngineSettings();
    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_;
};

// Three played frames refused while the card's ring holds frames ahead of them: the card
// closes the gap, repeating nothing and counting nothing, and the three frames are lost.
TEST_F(DropCountOnDevice, PlayedFramesTheAjaCardRefusesCountOnceEach) {
    constexpr uint32_t kRefused = 3;
    // The last attempt's figures: whatever the machine did meanwhile, no refused frame goes
    // uncounted.
    uint64_t lastRefused = 0;
    uint64_t lastMostDropped = 0;
    int64_t lastFinalDropped = -1;
    // A stall that empties the ring while the gaps are ahead puts repeats in their slots, and
    // those are the gaps' drops: the counts are judged exactly only without one.
    orvelo::test::judgeWhileMachineKeepsTime(kSlot, [&](const orvelo::test::SchedulingJitterProbe&) {
        attachAjaCard();
        if (HasFatalFailure()) return;
        aja::SimulatedAjaCard& card = *driver_->card(0);
        VideoFilePlayer& player = *player_;
        ASSERT_TRUE(player.preloadAndShowFirstFrame(clip_, 0));
        player.awaitFirstFrame();
        const size_t before = card.transfers().size();
        log::Recorder recorder;
        ASSERT_TRUE(player.play());
        std::optional<uint64_t> refusedFrom;
        const uint64_t mostDropped = mostDroppedWhile([&] {
            if (!refusedFrom && player.getCurrentFrameNumber() >= 25) {
                refusedFrom = card.failedTransferCount();
                card.failTransfers(kRefused);
            }
            return player.isPlaying();
        });
        ASSERT_TRUE(refusedFrom) << "the play reached frame 25";
        const uint64_t refused = card.failedTransferCount() - *refusedFrom;
        lastRefused = refused;
        lastMostDropped = mostDropped;
        lastFinalDropped = test::finalStatsDropped(recorder);
        ASSERT_EQ(refused, kRefused);

        std::vector<aja::TransferRecord> played;
        const std::vector<aja::TransferRecord> all = card.transfers();
        for (size_t index = before; index < all.size(); ++index)
            if (all[index].frameNumber >= 0 && !all[index].flushed) played.push_back(all[index]);
        std::vector<int64_t> missing;
        for (size_t index = 1; index < played.size(); ++index)
            for (int64_t frame = played[index - 1].frameNumber + 1; frame < played[index].frameNumber; ++frame)
                missing.push_back(frame);
        EXPECT_EQ(missing.size(), size_t(kRefused))
            << "the refused frames never reached the output: " << testing::PrintToString(missing);
        const test::OutputSlots slots = test::ajaOutputSlots(played);

        const uint64_t lost = refused + uint64_t(slots.repeatedSlots);
        EXPECT_EQ(mostDropped, lost) << "the drops shown while it played";
        EXPECT_EQ(lastFinalDropped, int64_t(lost)) << "the run's final statistics";
    });
    EXPECT_GE(lastMostDropped, lastRefused) << "the drops shown while it played";
    EXPECT_GE(lastFinalDropped, int64_t(lastRefused)) << "the run's final statistics";
}

// Reverse play inside a paused play falls six slots behind the DeckLink device's clock: the
// frame it was writing misses its slot and the timeline moves on past the slots it lost,
// the device showing its last picture again in each. The play's final statistics, when it
// is stopped, count every one of them.
TEST_F(DropCountOnDevice, SlotsTheDeckLinkDeviceRepeatsInReverseCountInTheFinalStats) {
    // The last attempt's figures: whatever the machine did meanwhile, slots repeated in
    // reverse play leave the final statistics above none.
    int64_t lastRepeatedBackwards = 0;
    int64_t lastFinalDropped = -1;
    // A stall of the machine adds slots the device repeats, which count as the held one's
    // do; only one around the pause or the first picture of reverse play is not judged.
    orvelo::test::judgeWhileMachineKeepsTime(3 * kSlot, [&](const orvelo::test::SchedulingJitterProbe&) {
        attachDeckLink();
        if (HasFatalFailure()) return;
        VideoFilePlayer& player = *player_;
        ASSERT_TRUE(player.loadVideoFile(clip_));
        log::Recorder recorder;
        const size_t beforePlay = test::simulatedDeckLink().frames().size();
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 50; }));
        ASSERT_TRUE(player.pause());
        // The play's own flush at its start, then the pause's.
        ASSERT_TRUE(test::waitUntil([&] {
            const std::vector<std::string> lines = recorder.linesTagged("[BMD-SINK]");
            return std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.rfind("[BMD-SINK] flush:", 0) == 0; }) >= 2;
        }));
        const size_t beforeReverse = test::simulatedDeckLink().frames().size();

        // Past the run's first picture and the copies its fresh timeline is primed with.
        schedulesSinceArming = 0;
        heldSchedule = 8;
        test::simulatedDeckLink().readFramesWith(readBandHoldingOne);
        player.startReverse(1);
        const uint64_t mostDropped = mostDroppedWhile([&] { return player.isReversing(); });
        ASSERT_TRUE(player.stop());

        const std::vector<OrveloSimDeckLinkFrame> all = test::simulatedDeckLink().frames();
        const test::OutputSlots forwards = test::deckLinkOutputSlots(deckLinkPlayed(all, beforePlay, beforeReverse));
        const std::vector<OrveloSimDeckLinkFrame> backwards = deckLinkPlayed(all, beforeReverse, all.size());
        ASSERT_FALSE(backwards.empty());
        // Reverse play's first picture fills the flushed timeline before pacing by the slots
        // begins: its drops count from the next picture on.
        const auto firstPicture = std::find_if(
            backwards.begin(), backwards.end(),
            [&](const OrveloSimDeckLinkFrame& f) { return f.frameNumber != backwards.front().frameNumber; });
        const test::OutputSlots slots =
            test::deckLinkOutputSlots(std::vector<OrveloSimDeckLinkFrame>(firstPicture, backwards.end()));
        lastRepeatedBackwards = slots.repeatedSlots;
        lastFinalDropped = test::finalStatsDropped(recorder);
        ASSERT_GT(slots.repeatedSlots, 0) << "reverse play fell behind the device's clock";
        EXPECT_EQ(mostDropped, uint64_t(slots.repeatedSlots)) << "the drops shown while it played back";
        EXPECT_EQ(lastFinalDropped, forwards.repeatedSlots + slots.repeatedSlots) << "the play's final statistics";
    });
    if (lastRepeatedBackwards > 0) {
        EXPECT_GT(lastFinalDropped, 0) << "the play's final statistics";
    }
}

}  // namespace
}  // namespace orvelo::engine
