// The J key pressed again while a reverse shuttle plays to a simulated AJA card: the new
// speed goes on from the picture on air, so that the card never shows a picture again for
// want of the next one, and every picture reaches it once, further back each time. Judged
// from the card's own record of its transfers and slots.

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <string>
#include <vector>

#include "JudgeWhileMachineKeepsTime.h"
#include "OutputSlots.h"
#include "Patience.h"
#include "SimulatedCardRig.h"
#include "TransportWorld.h"

namespace orvelo {
namespace {

namespace aja = devices::aja;

constexpr double kClipSeconds = 6;
constexpr int64_t kFromFrame = 140;
// The second J once the card was given a picture this far back from where the first began.
constexpr int64_t kSecondPressAfter = 12;

TEST(ShuttleOnCard, ASecondJGoesOnFromThePictureOnAirWithoutTheCardRepeatingASlot) {
    test::SimulatedCardRig rig(R"({"name": "Kona 5", "serial": "K5000021"})");
    const std::string clip = test::numberedClipWithTimecode(kClipSeconds);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    PlaylistItem row = test::clipRow(clip);
    row.fileInfo.totalFrames = int64_t(kClipSeconds * 25);
    row.fileInfo.duration = kClipSeconds;

    // One slot of the card's 25p output.
    const auto slot = std::chrono::milliseconds(40);
    orvelo::test::judgeWhileMachineKeepsTime(slot, [&](const orvelo::test::SchedulingJitterProbe&) {
        test::TransportWorld world;
        world.settings.selectedOutputStableID.set(QString::fromStdString(test::SimulatedCardRig::stableId("Kona 5")));
        world.player->setDefaultOutputFormat(AJAOutputFormat::hd1080p25);
        ASSERT_TRUE(world.player->initializeAJADevice());
        world.cueOnlyRow(row);
        rig.forgetArrivals();
        ASSERT_TRUE(world.player->seekToFrame(kFromFrame));
        ASSERT_TRUE(rig.waitForArrival(kFromFrame)) << "the sought frame reaches the card";
        const size_t before = rig.clipTransfers().size();
        const auto lastGiven = [&] {
            const std::vector<aja::TransferRecord> all = rig.clipTransfers();
            return all.size() > before ? all.back().frameNumber : kFromFrame;
        };

        world.shuttle->pressJ();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lastGiven() <= kFromFrame - kSecondPressAfter; }, test::kPatienceMs));
        ASSERT_TRUE(world.player->isReversing());
        world.shuttle->pressJ();
        EXPECT_EQ(world.state.jklSpeed(), -4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !world.player->isReversing(); }, test::kPatienceMs));

        const std::vector<aja::TransferRecord> all = rig.clipTransfers();
        const std::vector<aja::TransferRecord> played(all.begin() + std::ptrdiff_t(before), all.end());
        ASSERT_GT(played.size(), size_t(kSecondPressAfter / 2));
        // Each picture once, further back than the one before: by the speed in force, or by
        // less than two steps where the last stretch is counted from the clip's first frame.
        std::string pictures;
        bool onceEachFurtherBack = true;
        for (size_t index = 0; index < played.size(); ++index) {
            pictures += " " + std::to_string(played[index].frameNumber);
            const int64_t back = index == 0 ? kFromFrame - played[index].frameNumber
                                            : played[index - 1].frameNumber - played[index].frameNumber;
            onceEachFurtherBack = onceEachFurtherBack && back >= 1 && back < 2 * 4;
        }
        EXPECT_TRUE(onceEachFurtherBack) << "pictures given:" << pictures;
        EXPECT_LT(played.back().frameNumber, 4) << "the shuttle goes on to the clip's start";
        // Past the run's first picture, which meets the ring its start flushed.
        const engine::test::OutputSlots cardSlots = engine::test::ajaOutputSlots(played, 1);
        EXPECT_EQ(cardSlots.repeatedSlots, 0) << cardSlots.firstFault;
        EXPECT_EQ(cardSlots.lateFrames, 0) << cardSlots.firstFault;
    });
}

}  // namespace
}  // namespace orvelo
