// The shuttle over a real engine on manual time: what each speed change tells a mirrored
// Backup (one case per row of the relay table), the reverse shuttle running out at the
// clip's start, the stop, and the seek that keeps the play or pause state.

#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "TransportWorld.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;
using Case = OSCCommand::Case;

// Speed changes, stops and seeks go through the shuttle controller, and the results are read from
// the playback state, the player, the engine and the list of relayed commands. Time is advanced by
// hand, so a delayed resume can be caught before, during and after its wait. The usual order is to
// load the clip, pair if needed, bring the shuttle to its starting speed, settle, clear the relays
// and then act. Commands relayed during the setup would otherwise be counted.
class Shuttle : public testing::Test {
protected:
    test::TransportWorld world;

    // Loading ends later than the row becomes current, so the helper waits for it. A failed ASSERT
    // leaves only this helper and not the test that called it.
    void loadClip() {
        world.setRows({clipRow(transportClip())});
        world.playlist.setCurrentIndex(0);
        ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
    }

    void pairAsMirroredPrimary() { world.becomeMirroringPrimary(test::TransportWorld::Firing::on); }

    // Kinds and their order are compared, not what the commands carry, so a table row need not
    // know the exact seconds.
    std::vector<Case> relayedKinds() const {
        std::vector<Case> kinds;
        for (const OSCCommand& command : world.relayedCommands()) kinds.push_back(command.kind());
        return kinds;
    }
};

struct RelayCase {
    const char* name;
    std::vector<int> before;  // speeds applied before the recording starts
    std::function<void(test::TransportWorld&)> act;
    bool mirroredPrimary;
    std::vector<Case> relayed;
    // The speed shown once the act has returned, where 0 means that no shuttle or play speed is
    // set.
    int speedAfter;
};

class ShuttleRelays : public Shuttle, public testing::WithParamInterface<RelayCase> {};

TEST_P(ShuttleRelays, EachMomentTellsTheBackupWhatTheTableSays) {
    const RelayCase& c = GetParam();
    loadClip();
    if (c.mirroredPrimary) pairAsMirroredPrimary();
    // From frame 25 a reverse case has pictures to go through before it meets the clip's start.
    ASSERT_TRUE(world.player->seekToFrame(25));
    world.settle();
    for (int speed : c.before) world.shuttle->applyShuttleSpeed(speed);
    world.settle();
    world.relays.clear();
    c.act(world);
    // Relays and speed are read straight after the act, with no settling between, so the
    // controller has to have done both by the time it returns.
    EXPECT_EQ(relayedKinds(), c.relayed);
    EXPECT_EQ(world.state.jklSpeed(), c.speedAfter);
}

const auto speed = [](int value) { return [value](test::TransportWorld& w) { w.shuttle->applyShuttleSpeed(value); }; };
const auto endBeforePlay = [](test::TransportWorld& w) { w.shuttle->endShuttleBeforePlayRelay(); };

// Entering the shuttle from rest or from speed 1 sends a pause, and steps within it send nothing,
// even when the direction turns. Leaving it sends the position, followed by play if the new speed
// is 1: 8 to 0 gives gotoSeconds, 8 to 1 gives gotoSeconds and play. Without pairing nothing is
// sent, and a play that meets the shuttle leaves it at -4.
INSTANTIATE_TEST_SUITE_P(
    Moments, ShuttleRelays,
    testing::Values(RelayCase{"ReverseStartsFromRest", {}, speed(-2), true, {Case::pause}, -2},
                    RelayCase{"ForwardStartsFromNormalPlay", {1}, speed(4), true, {Case::pause}, 4},
                    RelayCase{"ReverseStepWithinShuttle", {-2}, speed(-4), true, {}, -4},
                    RelayCase{"ReverseToForwardWithinShuttle", {-4}, speed(2), true, {}, 2},
                    RelayCase{"PauseEndsShuttle", {8}, speed(0), true, {Case::gotoSeconds}, 0},
                    RelayCase{"PauseWithoutShuttle", {1}, speed(0), true, {}, 0},
                    RelayCase{"ShuttleUnpaired", {}, speed(-2), false, {}, -2},
                    RelayCase{
                        "PlayEndsShuttleOnMirroredPrimary", {8}, speed(1), true, {Case::gotoSeconds, Case::play}, 1},
                    RelayCase{"PlayEndsShuttleUnpaired", {8}, speed(1), false, {}, 1},
                    RelayCase{"PlayMeetsShuttleOnPrimary", {-4}, endBeforePlay, true, {Case::gotoSeconds}, 0},
                    RelayCase{"PlayMeetsShuttleUnpaired", {-4}, endBeforePlay, false, {}, -4},
                    RelayCase{"PlayMeetsNoShuttleOnPrimary", {}, endBeforePlay, true, {}, 0}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

TEST_F(Shuttle, PlayMeetingAShuttleOnAPrimaryStopsItAndNotesTheRelay) {
    loadClip();
    pairAsMirroredPrimary();
    world.shuttle->applyShuttleSpeed(8);
    world.settle();
    world.shuttle->endShuttleBeforePlayRelay();
    // The flag stays set after the call, so later code can tell that a play relay ended the
    // shuttle.
    EXPECT_TRUE(world.state.shuttleEndedForPlayRelay());
    EXPECT_EQ(world.player->shuttleRateShadow(), 1);
    EXPECT_FALSE(world.shuttle->isShuttleActive());
}

TEST_F(Shuttle, ReverseShuttleRunsToTheStartAndEndsByItself) {
    loadClip();
    pairAsMirroredPrimary();
    ASSERT_TRUE(world.player->seekToFrame(10));
    world.settle();
    world.shuttle->applyShuttleSpeed(-2);
    world.settle();
    EXPECT_TRUE(world.shuttle->hasReverseWatch());
    world.relays.clear();
    // Each poll moves the manual clock on by one watch interval, since the watch would not fire by
    // real time. The 10 seconds are a real limit for the whole run back from frame 10.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            world.advance(ShuttleController::kReverseWatchInterval);
            return world.state.jklSpeed() == 0;
        },
        10'000));
    EXPECT_FALSE(world.shuttle->hasReverseWatch());
    EXPECT_FALSE(world.player->isReversing());
    EXPECT_EQ(world.engineFrame(), 0);
    // Running out at the start tells the Backup nothing, unlike a pause during the shuttle, which
    // sends the position.
    EXPECT_TRUE(world.relays.empty());
}

TEST_F(Shuttle, StopReturnsToNormalRateWithoutPausingOrRelaying) {
    loadClip();
    pairAsMirroredPrimary();
    world.shuttle->applyShuttleSpeed(16);
    world.settle();
    world.relays.clear();
    world.shuttle->stopJKLShuttle();
    // Speed 0 here means only that no shuttle is on: the rate is back at 1 and the engine keeps
    // rolling.
    EXPECT_EQ(world.state.jklSpeed(), 0);
    EXPECT_EQ(world.player->shuttleRateShadow(), 1);
    EXPECT_TRUE(world.engineRolling());
    EXPECT_TRUE(world.relays.empty());
}

struct SeekCase {
    const char* name;
    std::int64_t asked;
    std::int64_t landed;
};

class PreservingSeek : public Shuttle, public testing::WithParamInterface<SeekCase> {};

TEST_P(PreservingSeek, WhilePausedOnlySeeksIntoTheFile) {
    loadClip();
    // The end mark is set beforehand so that the seek has something to clear.
    world.state.setHasReachedEnd(true);
    world.shuttle->seekPreservingPlayState(GetParam().asked);
    // The scrub frame already holds the landing frame here, before the engine is waited for.
    EXPECT_EQ(world.state.scrubFrame(), double(GetParam().landed));
    EXPECT_FALSE(world.state.hasReachedEnd());
    EXPECT_TRUE(world.waitForEngineFrame(GetParam().landed));
    // A resume comes within 90 ms, as the playing case shows, so 100 ms would reveal one started
    // by mistake.
    world.advance(milliseconds(100));
    EXPECT_FALSE(world.engineRolling());
}

// Frames outside the clip are held to its ends: 500 lands on 49 and -3 on 0.
INSTANTIATE_TEST_SUITE_P(Frames, PreservingSeek,
                         testing::Values(SeekCase{"Inside", 20, 20}, SeekCase{"PastTheEnd", 500, 49},
                                         SeekCase{"Negative", -3, 0}),
                         [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST_F(Shuttle, PreservingSeekWhilePlayingResumesAfterTheSeek) {
    loadClip();
    ASSERT_TRUE(world.player->play());
    world.settle();
    world.shuttle->seekPreservingPlayState(30);
    EXPECT_FALSE(world.engineRolling());
    // At 70 ms the engine must still be stopped and at 90 it must run, so the resume delay has to
    // lie between the two.
    world.advance(milliseconds(70));
    EXPECT_FALSE(world.engineRolling());
    world.advance(milliseconds(20));
    EXPECT_TRUE(world.engineRolling());
}

TEST_F(Shuttle, SecondJumpWhileTheFirstResumeIsPendingStillResumes) {
    loadClip();
    ASSERT_TRUE(world.player->play());
    world.settle();
    world.shuttle->seekPreservingPlayState(10);
    world.advance(milliseconds(40));
    // The first jump has stopped the engine, so at 40 ms the engine no longer shows that the clip
    // was playing. The second jump has to go by the pending resume, or playback would stay
    // stopped.
    world.shuttle->seekPreservingPlayState(30);
    world.advance(milliseconds(90));
    EXPECT_TRUE(world.engineRolling());
}

TEST_F(Shuttle, ResumeIsWithdrawnWhenThePlayheadIsTakenFirst) {
    const std::vector<std::pair<const char*, std::function<void(test::TransportWorld&)>>> takers = {
        {"shuttle pause", [](test::TransportWorld& w) { w.shuttle->applyShuttleSpeed(0); }},
        {"stop", [](test::TransportWorld& w) { w.shuttle->stopJKLShuttle(); }},
        {"scrub", [](test::TransportWorld& w) { w.state.setIsScrubbing(true); }},
    };
    loadClip();
    for (const auto& [name, take] : takers) {
        SCOPED_TRACE(name);
        // A scrub left on by one taker must not decide the next round.
        world.state.setIsScrubbing(false);
        ASSERT_TRUE(world.player->play());
        world.settle();
        world.shuttle->seekPreservingPlayState(20);
        // 40 ms is inside the resume delay, so the taker comes while the resume is still pending.
        // The 100 ms after it go past the time it was due.
        world.advance(milliseconds(40));
        take(world);
        world.advance(milliseconds(100));
        EXPECT_FALSE(world.engineRolling());
    }
}

TEST_F(Shuttle, PreservingSeekWithoutACurrentRowDoesNothing) {
    world.setRows({clipRow(transportClip())});
    // A shuttle is running, so the seek has something it could disturb if it went on without a
    // current row.
    world.shuttle->applyShuttleSpeed(4);
    world.settle();
    world.shuttle->seekPreservingPlayState(10);
    EXPECT_EQ(world.state.jklSpeed(), 4);
}

}  // namespace
}  // namespace orvelo
