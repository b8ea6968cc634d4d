// A beacon's numbers come from the peer: extreme frames and send times, with extreme local
// playheads, clock offsets and Backup delays, must neither overflow (the sanitizer builds
// run these) nor give a command with a position that is not a real number.

#include "DriftWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvelo::test {
namespace {

using Case = OSCCommand::Case;
using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Every command a real, non-negative position; everything published a real number.
void expectSound(const DriftWorld& world) {
    for (const DriftWorld::Delivered& delivered : world.delivered) {
        if (delivered.command.kind() != Case::gotoSeconds) continue;
        EXPECT_TRUE(std::isfinite(delivered.command.number()));
        EXPECT_GE(delivered.command.number(), 0);
    }
    EXPECT_TRUE(std::isfinite(world.drift.driftFrames()));
    EXPECT_LE(std::abs(world.drift.seekBiasFrames()), 15);
}

// Beacons once a second for 12 s, so that every waiting rule is passed, and the seeks they
// scheduled run.
void beaconsOf(DriftWorld& world, const DriftBeacon& beacon) {
    for (int second = 0; second <= 12; ++second) {
        world.drift.evaluate(beacon);
        world.advance(1s);
    }
}

TEST(SyncDriftHostile, ExtremeFramesSendTimesAndOffsetsStaySound) {
    const std::int64_t extremes[] = {kMin, 0, kMax};
    for (const std::int64_t frame : extremes) {
        for (const std::int64_t sentNs : extremes) {
            for (const std::int64_t localFrame : extremes) {
                for (const std::int64_t offsetNs : {kMin, std::int64_t{0}, kMax}) {
                    for (const bool playing : {true, false}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "frame " << frame << " sent " << sentNs << " local " << localFrame << " offset "
                                     << offsetNs << " playing " << playing);
                        DriftWorld world;
                        world.syncTime.primaryMinusLocalNs = offsetNs;
                        world.load(kClipA, localFrame, 25, true);
                        beaconsOf(world, DriftBeacon{kClipA, frame, playing, sentNs});
                        expectSound(world);
                    }
                }
            }
        }
    }
}

TEST(SyncDriftHostile, ExtremeBackupDelaysStaySound) {
    struct Row {
        double behindSec;
        // The settle time is the delay plus 2 s, at least 3 s.
        bool settles;
    };
    const Row rows[] = {
        {-kInfinity, true}, {-1e300, true}, {std::nan(""), true}, {1e300, false}, {kInfinity, false},
    };
    for (const Row& row : rows) {
        for (const bool playing : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "behind " << row.behindSec << " playing " << playing);
            DriftWorld world;
            world.mirror.setEffectiveBehindSec(row.behindSec);
            world.load(kClipA, 0, 25, playing);
            beaconsOf(world, world.beaconOf(kClipA, kMax, playing));
            // A Backup delay that is not 0 never corrects or re-positions.
            EXPECT_THAT(world.delivered, IsEmpty());
            expectSound(world);
            world.load(kClipB, 0, 25, playing);
            beaconsOf(world, world.beaconOf(kClipA, kMin, playing));
            EXPECT_EQ(world.delivered.empty(), !row.settles);
            expectSound(world);
        }
    }
}

TEST(SyncDriftHostile, ALocalRateThatGivesNoRealPositionNeitherPublishesNorCorrects) {
    struct Row {
        double fps;
        // Sent at the earliest instant there is, else now.
        bool sentAtTheStartOfTime;
    };
    const Row rows[] = {
        {kInfinity, false},
        {kInfinity, true},
        {std::numeric_limits<double>::max(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fps);
        DriftWorld world;
        world.load(kClipA, 100, 25, true);
        world.beacon(kClipA, 99, true);
        ASSERT_EQ(world.drift.driftFrames(), 1);
        world.load(kClipA, 100, row.fps, true);
        DriftBeacon beacon = world.beaconOf(kClipA, 100, true);
        if (row.sentAtTheStartOfTime) beacon.primarySentNs = kMin;
        beaconsOf(world, beacon);
        EXPECT_EQ(world.drift.driftFrames(), 1);
        EXPECT_THAT(world.syncTime.scheduledAt, IsEmpty());
        EXPECT_THAT(world.delivered, IsEmpty());
        EXPECT_THAT(world.driftLines(), IsEmpty());
    }
}

}  // namespace
}  // namespace orvelo::test
