// A following Backup that disagrees with its Primary's beacons loads, plays, pauses or
// re-positions itself, but only once the disagreement has lasted the settle time and more
// than 3 s after its last enforcement.

#include "DriftWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace orvelo::test {
namespace {

using Case = OSCCommand::Case;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each row takes away one condition for following. The three runs of beacons last 5 s each, past
// the 3 s settle time, so empty lists here mean that commands and seeks were withheld, not that
// they were not yet due.
TEST(SyncDriftQuiet, OnlyTheBeaconMarkerChangesWhenThisMacMayNotFollow) {
    struct Row {
        const char* name;
        SyncRole role;
        std::function<void(DriftWorld&)> setUp;
    };
    const Row rows[] = {
        {"primary", SyncRole::primary, [](DriftWorld&) {}},
        {"local control", SyncRole::backup, [](DriftWorld& world) { world.mirror.setLocalControl(true); }},
        {"unhealthy clock", SyncRole::backup, [](DriftWorld& world) { world.syncTime.healthy = false; }},
        {"not paired", SyncRole::backup, [](DriftWorld& world) { world.engine.setPairing(std::nullopt); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DriftWorld world(row.role);
        row.setUp(world);
        world.load(kClipA, 500, 25, true);
        ASSERT_EQ(world.drift.beaconAgeSec(), -1);
        // Another clip, then the same clip far away: each would act on a following Backup.
        world.beaconEverySecond(kClipB, 100, true, 5);
        world.beaconEverySecond(kClipA, 100, false, 5);
        world.beaconEverySecond(kClipA, 100, true, 5);
        world.advance(1s);
        EXPECT_EQ(world.drift.beaconAgeSec(), 0);
        EXPECT_EQ(world.drift.driftFrames(), 0);
        EXPECT_FALSE(world.drift.chainDiverged());
        EXPECT_THAT(world.delivered, IsEmpty());
        EXPECT_THAT(world.syncTime.scheduledAt, IsEmpty());
        EXPECT_THAT(world.driftLines(), IsEmpty());
    }
}

// Beacons go out at seconds 0 to 12, and the expected numbers are the seconds at which a command
// came. With no delay the first is due at 3; at 6 exactly 3 s have passed, which is not enough, so
// the next come at 7 and 11. A 2 s delay settles after 2 + 2 = 4 s, giving 4, 8 and 12.
TEST(SyncDriftMismatch, ActsAfterTheSettleTimeThenEachTimeMoreThanThreeSecondsLater) {
    struct Row {
        double behindSec;
        std::vector<int> commandsAt;
    };
    // Settle time: the Backup delay plus 2 s, at least 3 s.
    const Row rows[] = {{0, {3, 7, 11}}, {0.5, {3, 7, 11}}, {2, {4, 8, 12}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behindSec);
        DriftWorld world;
        world.mirror.setEffectiveBehindSec(row.behindSec);
        world.load(kClipA, 10, 25, true);
        EXPECT_EQ(world.beaconEverySecond(kClipB, 10, true, 12), row.commandsAt);
        EXPECT_TRUE(world.drift.chainDiverged());
        // Commands are recorded here without being carried out: clip A stays loaded, so the same
        // load falls due again.
        for (const DriftWorld::Delivered& delivered : world.delivered) {
            EXPECT_EQ(delivered.command, OSCCommand::withInteger(Case::loadIndex, 4));
        }
        EXPECT_THAT(world.driftLines(), ElementsAre("[SYNC-DRIFT] enforcing: load clip 4 to match primary",
                                                    "[SYNC-DRIFT] enforcing: load clip 4 to match primary",
                                                    "[SYNC-DRIFT] enforcing: load clip 4 to match primary"));
    }
}

TEST(SyncDriftMismatch, ThreeSecondsAfterAnEnforcementAreNotEnough) {
    struct Row {
        std::chrono::nanoseconds gap;
        bool acts;
    };
    const Row rows[] = {{3s, false}, {3s + 1ns, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap.count());
        DriftWorld world;
        world.load(kClipA, 10, 25, true);
        // The command falls on the last beacon of this run and the clock stops there, so the gap
        // below is counted from the enforcement itself.
        ASSERT_EQ(world.beaconEverySecond(kClipB, 10, true, 3), std::vector<int>{3});
        world.advance(row.gap);
        world.beacon(kClipB, 10, true);
        EXPECT_EQ(world.delivered.size(), row.acts ? 2u : 1u);
    }
}

// The settle time belongs to the disagreement as a whole, not to its kind. It starts at 0 s with
// clip B against clip A; the beacons after the reset come at 1, 2 and 3 s, so the load is due at
// second 2 of that run. Starting afresh would give no command in so short a run.
TEST(SyncDriftMismatch, NothingLoadedLoadsThePrimarysClipAndLeavesTheDivergenceFlag) {
    DriftWorld world;
    world.load(kClipA, 10, 25, true);
    world.beacon(kClipB, 10, true);
    ASSERT_TRUE(world.drift.chainDiverged());
    // The disagreement that began with another clip loaded goes on with none.
    world.local.reset();
    world.advance(1s);
    EXPECT_EQ(world.beaconEverySecond(kClipA, 10, true, 2), std::vector<int>{2});
    EXPECT_TRUE(world.drift.chainDiverged());
    ASSERT_EQ(world.delivered.size(), 1u);
    EXPECT_EQ(world.delivered[0].command, OSCCommand::withInteger(Case::loadIndex, 2));
    EXPECT_THAT(world.driftLines(), ElementsAre("[SYNC-DRIFT] enforcing: nothing loaded here, primary in clip 2"));
}

TEST(SyncDriftMismatch, AClipMissingFromThePlaylistIsRetriedAtEachBeaconWithoutCountingAsEnforced) {
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        DriftWorld world;
        if (loaded) world.load(kClipA, 10, 25, true);
        // The settle time ends at second 3, so the beacons at 3, 4 and 5 find the load due but no
        // row for the clip; nothing is sent or logged.
        EXPECT_THAT(world.beaconEverySecond(kClipNotHere, 10, true, 5), IsEmpty());
        EXPECT_EQ(world.drift.chainDiverged(), loaded);
        EXPECT_THAT(world.driftLines(), IsEmpty());
        // The clip arrives and loads at once: had the beacon 3 s ago that found no row counted
        // as an enforcement, this one would have to wait.
        world.playlist[kClipNotHere] = 7;
        world.advance(1s);
        world.beacon(kClipNotHere, 10, true);
        ASSERT_EQ(world.delivered.size(), 1u);
        EXPECT_EQ(world.delivered[0].command, OSCCommand::withInteger(Case::loadIndex, 7));
    }
}

TEST(SyncDriftMismatch, AnotherPlayStateIsMatchedWithPlayOrPause) {
    struct Row {
        bool primaryPlaying;
        Case command;
        const char* line;
    };
    const Row rows[] = {
        {true, Case::play, "[SYNC-DRIFT] enforcing: primary is PLAYING, we are PAUSED — play"},
        {false, Case::pause, "[SYNC-DRIFT] enforcing: primary is PAUSED, we are PLAYING — pause"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        DriftWorld world;
        world.load(kClipB, 10, 25, true);
        world.beacon(kClipA, 10, row.primaryPlaying);
        ASSERT_TRUE(world.drift.chainDiverged());
        world.load(kClipA, 10, 25, !row.primaryPlaying);
        world.advance(1s);
        // This run starts 1 s after the wrong clip was first seen, so its seconds 2 and 6 are 3 s
        // and 7 s of one disagreement. Changing from a wrong clip to a wrong play state does not
        // restart the settle time.
        EXPECT_EQ(world.beaconEverySecond(kClipA, 10, row.primaryPlaying, 6), (std::vector<int>{2, 6}));
        EXPECT_FALSE(world.drift.chainDiverged());
        ASSERT_EQ(world.delivered.size(), 2u);
        EXPECT_EQ(world.delivered[0].command, OSCCommand::plain(row.command));
        EXPECT_THAT(world.driftLines(), ElementsAre(row.line, row.line));
    }
}

// The tolerance includes its limit in both directions: 105 and 95 are 5 frames from the Primary's
// 100 and are left alone, while 106 and 94 are 6 away and are moved to 100 / 25 = 4 s.
TEST(SyncDriftPaused, MoreThanFiveFramesApartGoesToThePrimarysPosition) {
    struct Row {
        std::int64_t localFrame;
        bool acts;
    };
    const Row rows[] = {{105, false}, {95, false}, {106, true}, {94, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.localFrame);
        DriftWorld world;
        world.load(kClipA, row.localFrame, 25, true);
        // Leaves a drift that is not 0 while both play, so the 0 checked at the end shows that
        // paused beacons reset it.
        world.beacon(kClipA, row.localFrame + 1, true);
        ASSERT_NE(world.drift.driftFrames(), 0);
        world.load(kClipA, row.localFrame, 25, false);
        world.advance(1s);
        const std::vector<int> commandsAt = row.acts ? std::vector<int>{3, 7} : std::vector<int>{};
        EXPECT_EQ(world.beaconEverySecond(kClipA, 100, false, 8), commandsAt);
        EXPECT_EQ(world.drift.driftFrames(), 0);
        if (!row.acts) continue;
        EXPECT_EQ(world.delivered[0].command, OSCCommand::withNumber(Case::gotoSeconds, 4.0));
        EXPECT_EQ(world.driftLines()[0],
                  "[SYNC-DRIFT] enforcing: paused position " + std::to_string(row.localFrame) + " → 4.000s");
    }
}

// The positions are 20 frames apart at 0 and 1 s, then 3 apart at 2 s. The last run starts at 3 s:
// a disagreement still counted from 0 s would act on its first beacon, a fresh one acts at its
// second 3.
TEST(SyncDriftPaused, ComingWithinToleranceClearsTheDisagreement) {
    DriftWorld world;
    world.load(kClipA, 120, 25, false);
    world.beaconEverySecond(kClipA, 100, false, 1);
    world.advance(1s);
    world.beacon(kClipA, 117, false);
    world.advance(1s);
    // Seen anew: it must settle again before anything happens.
    EXPECT_EQ(world.beaconEverySecond(kClipA, 100, false, 4), std::vector<int>{3});
}

// The positions stay 800 frames apart for 12 s, well beyond the 3.5 s that a 1.5 s delay takes to
// settle, so it is the delay itself that rules the command out.
TEST(SyncDriftPaused, WithABackupDelayPositionsAreNeverEnforced) {
    DriftWorld world;
    world.mirror.setEffectiveBehindSec(1.5);
    world.load(kClipA, 900, 25, false);
    EXPECT_THAT(world.beaconEverySecond(kClipA, 100, false, 12), IsEmpty());
    EXPECT_EQ(world.drift.driftFrames(), 0);
    EXPECT_THAT(world.driftLines(), IsEmpty());
}

TEST(SyncDriftRate, ARateOfOneOrLessCountsAsThirtyFramesPerSecond) {
    struct Row {
        double fps;
        double usedFps;
    };
    // A rate of exactly 1 still falls back, while 1.5 is used as it is. NaN compares false with
    // every number, so the fallback has to catch it too.
    const Row rows[] = {{0, 30}, {1, 30}, {-25, 30}, {std::nan(""), 30}, {1.5, 1.5}, {25, 25}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fps);
        DriftWorld world;
        // Extrapolation: the Primary sent its frame 100 one second ago.
        world.load(kClipA, 100, row.fps, true);
        world.beacon(kClipA, 100, true, 1s);
        // Drift is the local frame minus the Primary's. At 25 fps the Primary has moved on to 125
        // while this Backup is at 100, giving -25; a rate of 0, taken as 30, gives -30.
        EXPECT_DOUBLE_EQ(world.drift.driftFrames(), -row.usedFps);
        // A position's seconds.
        world.load(kClipA, 0, row.fps, false);
        world.advance(1s);
        world.beaconEverySecond(kClipA, 90, false, 3);
        ASSERT_EQ(world.delivered.size(), 1u);
        EXPECT_DOUBLE_EQ(world.delivered[0].command.number(), 90 / row.usedFps);
    }
}

// Frame -60 at 25 fps would be -2.4 s, which is held at 0. The distance is still taken from the
// raw frame, 60 against a tolerance of 5, so the command goes out although this Backup already
// stands at 0.
TEST(SyncDriftPaused, APositionBeforeTheStartGoesToZero) {
    DriftWorld world;
    world.load(kClipA, 0, 25, false);
    world.beaconEverySecond(kClipA, -60, false, 3);
    ASSERT_EQ(world.delivered.size(), 1u);
    EXPECT_EQ(world.delivered[0].command, OSCCommand::withNumber(Case::gotoSeconds, 0));
    EXPECT_THAT(world.driftLines(), ElementsAre("[SYNC-DRIFT] enforcing: paused position 0 → 0.000s"));
}

}  // namespace
}  // namespace orvelo::test
