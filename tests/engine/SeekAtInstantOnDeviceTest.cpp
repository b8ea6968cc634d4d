// A seek made while a frame-numbered clip plays on a simulated AJA card, armed to land at an
// instant, as a Backup's corrective cut is, with a reader slow to seek: the frames already
// decoded after the one on the output keep playing, one each slot, until the instant; the
// sought frame shows in the first slot after it, and the clip plays on from there; until then
// the published frame is the one on the output. When the frames decoded ahead run out before
// the instant, the last of them holds, and only then.
// Judged from the card's own record, on its clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputFixtures.h"
#include "PlaybackTestSupport.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineClock.h"
#include "engine/base/EngineSettings.h"
#include "engine/base/FourCC.h"
#include "engine/media/ReaderFaults.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;

constexpr double kFps = 25;
constexpr int64_t kSlotNs = int64_t(1e9 / kFps);
constexpr int64_t kSought = 150;
// The seek's reader takes this long to start, on top of the seek itself.
constexpr auto kSlowSeek = std::chrono::milliseconds(150);

int64_t readBand(const uint8_t* v210, int width, int height, size_t rowBytes) {
    return test::readFrameBand(v210, kPixelFormatV210, width, height, rowBytes);
}

// The clip frame the card showed at each interrupt, from the transfers of one play on (the
// first made onto an empty ring): queued frames leave one per interrupt, each at the earliest
// on the interrupt after its transfer, and those a flush took back never show.
std::map<uint64_t, int64_t> framesBySlot(const std::vector<aja::TransferRecord>& transfers, size_t from) {
    std::map<uint64_t, int64_t> shown;
    uint64_t previous = 0;
    for (size_t index = from; index < transfers.size(); ++index) {
        const aja::TransferRecord& record = transfers[index];
        if (record.frameNumber < 0 || record.flushed) continue;
        const uint64_t slot =
            shown.empty() ? record.verticalInterrupt + 1 : std::max(record.verticalInterrupt + 1, previous + 1);
        shown[slot] = record.frameNumber;
        previous = slot;
    }
    return shown;
}

// The frame on the output at `slot`: the last one shown at or before it; -1 before any.
int64_t onOutputAt(const std::map<uint64_t, int64_t>& shown, uint64_t slot) {
    auto after = shown.upper_bound(slot);
    return after == shown.begin() ? -1 : std::prev(after)->second;
}

class SeekAtInstantOnDevice : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::simulatedDeckLink().loaded());
        test::installScreens({{"eDP-1", 1}});
    }
    void TearDown() override {
        player_.reset();
        test::useAjaCards("", "");
        installEngineSettings(nullptr);
    }
    aja::SimulatedAjaCard& card() const { return *driver_->card(0); }
    uint64_t interrupts() const { return *card().outputVerticalInterruptCount(aja::AjaChannel::Channel1); }

    // A fresh player on a fresh card, the clip cued; returns the card's record count then.
    size_t cueClip() {
        player_.reset();
        driver_ = test::useOnlyAjaCard("seek-at-instant", readBand);
        EXPECT_TRUE(driver_);
        if (!driver_) return 0;
        player_ = std::make_unique<VideoFilePlayer>();
        player_->setDefaultOutputFormat(1280, 720, kFps);
        EXPECT_TRUE(player_->initializeAJADevice(0)) << player_->getLastAJAError();
        const std::string clip = test::testMediaPath(test::flatFrameNumberedClip("25", 10, 128, 1280, 720));
        EXPECT_TRUE(player_->preloadAndShowFirstFrame(clip, 0));
        EXPECT_TRUE(player_->awaitFirstFrame());
        return card().transfers().size();
    }

    std::shared_ptr<aja::SimulatedAjaDriver> driver_;
    std::unique_ptr<VideoFilePlayer> player_;
};

TEST_F(SeekAtInstantOnDevice, QueuedFramesPlayUntilTheInstantAndTheSoughtFrameShowsAtIt) {
    const struct {
        const char* name;
        // The instant lies this many slots (and a half) after the seek is asked for.
        uint64_t leadSlots;
        // The frames decoded ahead (the queue's 16 and those in the card's ring) outlast it.
        bool queueOutlastsLead;
    } cases[] = {
        {"a cut's lead the frames decoded ahead outlast", 16, true},
        {"a lead longer than the frames decoded ahead", 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frames in the card's ring carry the output over a stall of a few slots.
        orvelo::test::judgeWhileMachineKeepsTime(
            std::chrono::nanoseconds(4 * kSlotNs), [&](const orvelo::test::SchedulingJitterProbe& probe) {
                const size_t beforePlay = cueClip();
                if (!player_) return;
                VideoFilePlayer& player = *player_;
                ASSERT_TRUE(player.play());
                DecodedFrameQueue& queue = player.parts().frameQueue;
                ASSERT_TRUE(test::waitUntil(
                    [&] { return player.getCurrentFrameNumber() >= 40 && queue.size() >= queue.capacity() - 1; }));

                auto starts = std::make_shared<std::atomic<int>>(0);
                ScopedReaderFaults slowSeek([starts](const ReaderCallSite& site) -> ReaderFaultAction {
                    if (site.call != ReaderCall::Start || starts->fetch_add(1) > 0) return {};
                    return {ReaderFault::Stall, kSlowSeek};
                });
                // Asked for just after an interrupt, the instant in the middle of a slot, as a
                // paired machine's is.
                const uint64_t ticked = interrupts();
                while (interrupts() == ticked) {
                }
                const uint64_t requestSlot = ticked + 1;
                const int64_t instantNs = engineClockNs() + int64_t(c.leadSlots) * kSlotNs + kSlotNs / 2;
                const uint64_t landingSlot = requestSlot + c.leadSlots + 1;
                const int queuedAtRequest = queue.size();
                player.armStartGateAfterSeek(instantNs);
                ASSERT_TRUE(player.seekToFrame(kSought));
                // The sought frame is ready: the published frame is still the one on air.
                const int64_t publishedBeforeLanding = player.getCurrentFrameNumber();
                const bool publishedInTime = engineClockNs() < instantNs - kSlotNs;
                ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= kSought + 5; }));
                player.stop();
                EXPECT_EQ(slowSeek.faultsGiven(), 1);

                const std::map<uint64_t, int64_t> shown = framesBySlot(card().transfers(), beforePlay);
                if (publishedInTime) {
                    EXPECT_LT(publishedBeforeLanding, kSought) << "published before it showed";
                }
                // The frames from before the seek, one a slot, in order, until they run out.
                const int64_t onAirAtRequest = onOutputAt(shown, requestSlot);
                uint64_t slot = requestSlot + 1;
                for (; slot < landingSlot; ++slot) {
                    const int64_t frame = onOutputAt(shown, slot);
                    if (frame != onOutputAt(shown, slot - 1) + 1) break;
                }
                const int64_t lastBefore = onOutputAt(shown, slot - 1);
                // Then the last of them holds until the landing.
                for (uint64_t held = slot; held < landingSlot; ++held)
                    EXPECT_EQ(onOutputAt(shown, held), lastBefore) << "slot " << held - requestSlot;
                if (c.queueOutlastsLead) {
                    EXPECT_EQ(slot, landingSlot) << "the output held frame " << lastBefore << " for "
                                                 << landingSlot - slot << " slots before the landing";
                } else {
                    EXPECT_GE(lastBefore - onAirAtRequest, queuedAtRequest)
                        << "the output held before the frames decoded ahead ran out";
                }
                // The sought frame exactly at the instant: it is written then, half a slot before
                // the interrupt it must beat, so judged where the machine held the engine back
                // less than that. A landing written late moves on to the instant's timeline.
                const std::chrono::nanoseconds heldBack = probe.summedWaitBetween(instantNs, instantNs + kSlotNs / 2);
                if (heldBack.count() < kSlotNs / 4) {
                    EXPECT_EQ(onOutputAt(shown, landingSlot), kSought) << "the slot after the instant";
                }
                for (int64_t after = 1; after < 5; ++after)
                    EXPECT_EQ(onOutputAt(shown, landingSlot + uint64_t(after)), kSought + after)
                        << after << " slots after the instant";
            });
    }
}

}  // namespace
}  // namespace orvelo::engine
