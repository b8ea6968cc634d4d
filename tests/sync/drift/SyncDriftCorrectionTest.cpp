// While both Macs play the same clip, a drift of more than 1.5 frames is corrected with a
// seek at a deadline one lead time ahead, aimed where the Primary will be then, shifted by
// the bias learned from earlier landings.

#include "DriftWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvelo::test {
namespace {

using Case = OSCCommand::Case;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int64_t kLeadNs = 200'000'000;

// A Backup playing kClipA at 25 fps, its clock 7 s behind the Primary's.
struct CorrectionWorld : DriftWorld {
    CorrectionWorld() {
        // The 7 s offset makes a missed clock conversion plain: at 25 fps it would show as 175
        // frames of drift.
        syncTime.primaryMinusLocalNs = 7'000'000'000;
        load(kClipA, 110, 25, true);
    }
    // The Primary at frame 100 as it sends; this Backup at 100 + driftFrames.
    void playingBeacon(std::int64_t driftFrames) {
        local->frame = 100 + driftFrames;
        beacon(kClipA, 100, true);
    }
};

TEST(SyncDriftCorrection, OnlyADriftOfMoreThanOneAndAHalfFramesIsCorrected) {
    struct Row {
        std::chrono::nanoseconds sentAgo;
        std::int64_t localFrame;
        double drift;
        const char* line;
        double target;
    };
    // The Primary's frame 100 sent a little ago: 25 fps × 16 ms = 0.4 frames further on.
    const Row rows[] = {
        {20ms, 102, 1.5, nullptr, 0},
        {16ms, 102, 1.6, "[SYNC-DRIFT] correcting 1.6-frame drift → goto 4.216s", 105.4 / 25},
        {20ms, 99, -1.5, nullptr, 0},
        {24ms, 99, -1.6, "[SYNC-DRIFT] correcting -1.6-frame drift → goto 4.224s", 105.6 / 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drift);
        CorrectionWorld world;
        world.local->frame = row.localFrame;
        world.beacon(kClipA, 100, true, row.sentAgo);
        // The drift is published in the uncorrected rows too. In the first row 20 ms is 0.5
        // frames, and 102 - 100.5 = 1.5 is not more than the limit.
        EXPECT_NEAR(world.drift.driftFrames(), row.drift, 1e-9);
        world.advance(1s);
        if (!row.line) {
            EXPECT_THAT(world.syncTime.scheduledAt, IsEmpty());
            EXPECT_THAT(world.delivered, IsEmpty());
            continue;
        }
        EXPECT_THAT(world.driftLines(), ElementsAre(row.line));
        // The beacon was evaluated before the 1 s step, which also carries the time past the
        // seek's deadline at 200 ms.
        const std::int64_t correctedAt = world.nowNs() - 1'000'000'000;
        EXPECT_THAT(world.syncTime.scheduledAt, ElementsAre(correctedAt + kLeadNs));
        ASSERT_EQ(world.delivered.size(), 1u);
        EXPECT_EQ(world.delivered[0].atNs, correctedAt + kLeadNs);
        EXPECT_EQ(world.delivered[0].command.kind(), Case::gotoSeconds);
        // The target is where the Primary will be at the deadline: for 16 ms it is 100.4 frames
        // plus 25 × 0.2 = 5, so 105.4 frames or 4.216 s.
        EXPECT_NEAR(world.delivered[0].command.number(), row.target, 1e-9);
    }
}

TEST(SyncDriftCorrection, CorrectionsAreMoreThanFiveSecondsApart) {
    struct Row {
        std::chrono::nanoseconds gap;
        std::size_t corrections;
    };
    const Row rows[] = {{5s, 1}, {5s + 1ns, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap.count());
        CorrectionWorld world;
        world.playingBeacon(10);
        world.advance(row.gap);
        world.playingBeacon(10);
        // Counts what was scheduled, not delivered: the second seek is not yet due here.
        EXPECT_EQ(world.syncTime.scheduledAt.size(), row.corrections);
    }
}

TEST(SyncDriftCorrection, ABackupDelayIsMeasuredAgainstButNeverCorrected) {
    CorrectionWorld world;
    world.mirror.setEffectiveBehindSec(2);
    // 2 s behind the Primary's frame 200 at 25 fps is frame 150.
    world.local->frame = 160;
    // Thirteen beacons over 12 s, each 10 frames off, so neither the size of the drift nor the 5 s
    // spacing explains why no seek comes.
    world.beaconEverySecond(kClipA, 200, true, 12);
    EXPECT_DOUBLE_EQ(world.drift.driftFrames(), 10);
    EXPECT_THAT(world.syncTime.scheduledAt, IsEmpty());
    EXPECT_THAT(world.delivered, IsEmpty());
}

TEST(SyncDriftCorrection, ATargetBeforeTheStartIsZero) {
    CorrectionWorld world;
    world.local->frame = 0;
    world.beacon(kClipA, -100, true);
    world.advance(1s);
    // The aim is -100 + 5 = -95 frames, or -3.8 s, and is raised to 0; the drift is 0 - (-100) =
    // 100.
    EXPECT_THAT(world.driftLines(), ElementsAre("[SYNC-DRIFT] correcting 100.0-frame drift → goto 0.000s"));
    ASSERT_EQ(world.delivered.size(), 1u);
    EXPECT_EQ(world.delivered[0].command, OSCCommand::withNumber(Case::gotoSeconds, 0));
}

TEST(SyncDriftCorrection, TheScheduledSeekIsSkippedWhenTheBackupNoLongerFollowsPlayingOrAnotherCommandRan) {
    const OSCCommand relayedSeek = OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 80);
    struct Row {
        const char* name;
        std::function<void(DriftWorld&)> meanwhile;
        // The commands delivered meanwhile and at the seek's deadline.
        std::size_t delivered;
    };
    const Row rows[] = {
        {"still playing", [](DriftWorld&) {}, 1},
        {"paused", [](DriftWorld& world) { world.local->playing = false; }, 0},
        {"unloaded", [](DriftWorld& world) { world.local.reset(); }, 0},
        {"local control", [](DriftWorld& world) { world.mirror.setLocalControl(true); }, 0},
        {"a relayed seek ran", [&](DriftWorld& world) { world.mirror.deliverScheduled(relayedSeek); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CorrectionWorld world;
        world.playingBeacon(10);
        // Without a seek pending, the rows that expect 0 would pass without testing anything.
        ASSERT_EQ(world.syncTime.scheduledAt.size(), 1u);
        row.meanwhile(world);
        world.advance(1s);
        // In the last row the one command is the relayed seek itself; if the correction ran too
        // there would be two.
        EXPECT_EQ(world.delivered.size(), row.delivered);
    }
}

TEST(SyncDriftCorrection, TheScheduledSeekOfADriftObjectGoneIsDropped) {
    CorrectionWorld world;
    // A second SyncDrift on the world's services, since the world's own one cannot be destroyed
    // before the deadline.
    auto other = std::make_unique<SyncDrift>();
    other->install(world.driftServices());
    other->setLocalPosition([&world] { return world.local; });
    other->evaluate(world.beaconOf(kClipA, 100, true));
    ASSERT_EQ(world.syncTime.scheduledAt.size(), 1u);
    other.reset();
    // The scheduled call still falls due after its object is gone and must then do nothing.
    world.advance(1s);
    EXPECT_THAT(world.delivered, IsEmpty());
}

TEST(SyncDriftLandingBias, ALandingTwoFramesAheadAimsTheNextCorrectionOnePointFourFramesEarlier) {
    CorrectionWorld world;
    world.playingBeacon(10);
    world.advance(1s);
    world.playingBeacon(2);
    // The drift is seen 0.8 s after the landing and 0.7 of it is taken off the aim: -0.7 × 2 =
    // -1.4. Although 2 frames is over the limit, no seek follows, as the last correction was 1 s
    // ago.
    EXPECT_NEAR(world.drift.seekBiasFrames(), -1.4, 1e-12);
    world.advance(5s);
    world.playingBeacon(10);
    // The second aim is 105 - 1.4 = 103.6 frames, or 4.144 s.
    EXPECT_THAT(world.driftLines(), ElementsAre("[SYNC-DRIFT] correcting 10.0-frame drift → goto 4.200s",
                                                "[SYNC-DRIFT] landing bias now -1.4 frames",
                                                "[SYNC-DRIFT] correcting 10.0-frame drift → goto 4.144s"));
}

TEST(SyncDriftLandingBias, ALandingThatAnotherCommandMovedTeachesNothing) {
    CorrectionWorld world;
    world.playingBeacon(10);
    world.advance(1s);
    // A relayed seek after the landing: the next drift is not the landing's.
    world.mirror.deliverScheduled(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 30));
    // At 0.8 s after the landing this would teach a bias, so the timing is not what prevents it.
    world.playingBeacon(9);
    EXPECT_EQ(world.drift.seekBiasFrames(), 0);
    EXPECT_THAT(world.driftLines(), ElementsAre("[SYNC-DRIFT] correcting 10.0-frame drift → goto 4.200s"));
}

TEST(SyncDriftLandingBias, StaysWithinFifteenFrames) {
    struct Row {
        std::int64_t landingDrift;
        double bias;
        const char* line;
    };
    const Row rows[] = {
        {2, -1.4, "[SYNC-DRIFT] landing bias now -1.4 frames"},
        {-2, 1.4, "[SYNC-DRIFT] landing bias now 1.4 frames"},
        {40, -15, "[SYNC-DRIFT] landing bias now -15.0 frames"},
        {-400, 15, "[SYNC-DRIFT] landing bias now 15.0 frames"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.landingDrift);
        CorrectionWorld world;
        world.playingBeacon(10);
        world.advance(1s);
        world.playingBeacon(row.landingDrift);
        // The bias is -0.7 × the landing drift, limited to 15 either way: 40 gives -28, cut to
        // -15, and -400 gives 280, cut to 15.
        EXPECT_NEAR(world.drift.seekBiasFrames(), row.bias, 1e-12);
        // The first line is the correction itself; at() throws if the bias line is missing.
        EXPECT_EQ(world.driftLines().at(1), row.line);
    }
}

TEST(SyncDriftLandingBias, LearnsOnlyFromABeaconBetweenPointThreeAndTwoPointFiveSecondsAfterTheLanding) {
    struct Row {
        std::chrono::nanoseconds afterLanding;
        bool learns;
        // A beacon 2.4 s after the landing still learns.
        bool staysArmed;
    };
    const Row rows[] = {
        {300ms, false, true},   {300ms + 1ns, true, false}, {2500ms - 1ns, true, false},
        {2500ms, false, false}, {4s, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.afterLanding.count());
        CorrectionWorld world;
        world.playingBeacon(10);
        // Both ends of the window are exclusive. A beacon at exactly 300 ms is too early and
        // leaves it open for the next one; a beacon at 2.5 s is too late.
        world.advance(std::chrono::nanoseconds(kLeadNs) + row.afterLanding);
        world.playingBeacon(2);
        EXPECT_NEAR(world.drift.seekBiasFrames(), row.learns ? -1.4 : 0, 1e-12);
        // Such a row is already at or past the 2.4 s that the second beacon needs.
        if (row.afterLanding >= 2400ms) continue;
        world.advance(2400ms - row.afterLanding);
        world.playingBeacon(2);
        // A landing teaches once: a second drift of 2 leaves -1.4 as it is, not -2.8.
        EXPECT_NEAR(world.drift.seekBiasFrames(), (row.learns || row.staysArmed) ? -1.4 : 0, 1e-12);
    }
}

TEST(SyncDriftLandingBias, ABeaconOnAnotherPathLeavesTheWindowArmed) {
    struct Row {
        const char* name;
        std::function<void(DriftWorld&)> beacon;
    };
    const Row rows[] = {
        {"play states differ", [](DriftWorld& world) { world.beacon(kClipA, 100, false); }},
        {"another clip", [](DriftWorld& world) { world.beacon(kClipB, 100, true); }},
        {"both paused",
         [](DriftWorld& world) {
             world.local->playing = false;
             world.beacon(kClipA, 100, false);
             world.local->playing = true;
         }},
        {"nothing loaded",
         [](DriftWorld& world) {
             // Kept and put back, because reset() empties local and playingBeacon() writes through
             // it.
             const std::optional<DriftLocalPosition> loaded = world.local;
             world.local.reset();
             world.beacon(kClipA, 100, true);
             world.local = loaded;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CorrectionWorld world;
        world.playingBeacon(10);
        // 500 ms after the landing lies inside the window, so the bias stays 0 because of the
        // beacon's path, not its time. The next beacon, at 1 s, is inside it too.
        world.advance(std::chrono::nanoseconds(kLeadNs) + 500ms);
        row.beacon(world);
        EXPECT_EQ(world.drift.seekBiasFrames(), 0);
        world.advance(500ms);
        world.playingBeacon(2);
        EXPECT_NEAR(world.drift.seekBiasFrames(), -1.4, 1e-12);
    }
}

}  // namespace
}  // namespace orvelo::test
