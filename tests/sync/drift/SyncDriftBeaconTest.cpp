// The Primary's beacon timer, and what stopping it resets.

#include "DriftWorld.h"
#include "SyncPairingOfRole.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace orvelo::test {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

TEST(SyncDriftBeacons, ThePrimarySendsItsPlayheadOnceASecondFromOneSecondAfterTheStart) {
    DriftWorld world(SyncRole::primary);
    world.load(kClipA, 1234, 25, true);
    world.drift.startBeacons();
    world.advance(999ms);
    EXPECT_THAT(world.sentBeacons, IsEmpty());
    world.advance(1ms);
    ASSERT_EQ(world.sentBeacons.size(), 1u);
    EXPECT_EQ(world.sentBeacons[0].clipUUID, kClipA);
    EXPECT_EQ(world.sentBeacons[0].frame, 1234);
    EXPECT_TRUE(world.sentBeacons[0].playing);
    // A second start while it runs changes nothing.
    world.drift.startBeacons();
    world.load(kClipB, 77, 25, false);
    // Ticks at 2 s and 3 s bring the total to three; a second timer beside the first would make it
    // five.
    world.advance(2s);
    ASSERT_EQ(world.sentBeacons.size(), 3u);
    // The position is read at the tick, so the clip loaded after the start is the one sent.
    EXPECT_EQ(world.sentBeacons[2].clipUUID, kClipB);
    EXPECT_EQ(world.sentBeacons[2].frame, 77);
    EXPECT_FALSE(world.sentBeacons[2].playing);

    world.drift.stopBeacons();
    world.advance(5s);
    EXPECT_EQ(world.sentBeacons.size(), 3u);
    // A start after a stop waits a full second again before its first beacon.
    world.drift.startBeacons();
    world.advance(1s);
    EXPECT_EQ(world.sentBeacons.size(), 4u);
}

TEST(SyncDriftBeacons, ATickSendsOnlyForAConnectedPrimaryWithSomethingLoaded) {
    struct Row {
        const char* name;
        std::function<void(DriftWorld&)> block;
        // Undoes just what block changed, so a beacon afterwards shows that this condition alone
        // held it back.
        std::function<void(DriftWorld&)> unblock;
    };
    const Row rows[] = {
        {"backup", [](DriftWorld& world) { world.engine.setPairing(pairingOfRole(SyncRole::backup)); },
         [](DriftWorld& world) { world.engine.setPairing(pairingOfRole(SyncRole::primary)); }},
        {"not paired", [](DriftWorld& world) { world.engine.setPairing(std::nullopt); },
         [](DriftWorld& world) { world.engine.setPairing(pairingOfRole(SyncRole::primary)); }},
        {"link lost", [](DriftWorld& world) { world.engine.setLinkState(SyncLinkState::lost); },
         [](DriftWorld& world) { world.engine.setLinkState(SyncLinkState::connected); }},
        {"nothing loaded", [](DriftWorld& world) { world.local.reset(); },
         [](DriftWorld& world) { world.load(kClipA, 5, 25, false); }},
        {"no player yet", [](DriftWorld& world) { world.drift.setLocalPosition(nullptr); },
         [](DriftWorld& world) { world.drift.setLocalPosition([&world] { return world.local; }); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DriftWorld world(SyncRole::primary);
        world.load(kClipA, 5, 25, false);
        row.block(world);
        world.drift.startBeacons();
        world.advance(3s);
        EXPECT_THAT(world.sentBeacons, IsEmpty());
        // The timer keeps ticking meanwhile.
        row.unblock(world);
        // One tick gives one beacon without another startBeacons(), and the three held back are
        // not sent later.
        world.advance(1s);
        EXPECT_EQ(world.sentBeacons.size(), 1u);
    }
}

TEST(SyncDriftBeacons, StoppingResetsWhatIsPublishedButNotTheTimingOfADisagreement) {
    DriftWorld world;
    world.load(kClipA, 101, 25, true);
    // One frame of drift, below the 1.5 at which a correction starts, so no seek is scheduled to
    // disturb the count at the end.
    world.beacon(kClipA, 100, true);
    world.load(kClipB, 101, 25, true);
    // Another clip is loaded now, so this beacon finds the clips apart at time 0; the 3 s counted
    // at the end start here.
    world.beacon(kClipA, 100, true);
    ASSERT_EQ(world.drift.driftFrames(), 1);
    ASSERT_EQ(world.drift.beaconAgeSec(), 0);
    ASSERT_TRUE(world.drift.chainDiverged());

    QSignalSpy changed(&world.drift, &SyncDrift::changed);
    world.drift.stopBeacons();
    EXPECT_EQ(world.drift.driftFrames(), 0);
    // -1 stands for no beacon; 0 is the age of one that has just arrived.
    EXPECT_EQ(world.drift.beaconAgeSec(), -1);
    EXPECT_FALSE(world.drift.chainDiverged());
    EXPECT_FALSE(changed.isEmpty());

    // The clip disagreement first seen before the stop is acted on 3 s after it was seen.
    world.advance(1s);
    // Time 0 is the first disagreement and the run starts at 1 s, so its second 2 is 3 s after it.
    // A timing restarted by the stop would give 3 instead. The beacon at second 3 must not repeat
    // the command.
    EXPECT_EQ(world.beaconEverySecond(kClipA, 100, true, 3), std::vector<int>{2});
}

TEST(SyncDriftBeacons, EachPublishedChangeIsSignalledOnce) {
    DriftWorld world;
    QSignalSpy changed(&world.drift, &SyncDrift::changed);
    world.load(kClipA, 101, 25, true);
    world.beacon(kClipA, 100, true);
    // beaconAgeSec and driftFrames.
    EXPECT_EQ(changed.count(), 2);
    world.beacon(kClipA, 100, true);
    EXPECT_EQ(changed.count(), 2);
    world.load(kClipB, 101, 25, true);
    world.beacon(kClipA, 100, true);
    // The same beacon twice changes nothing published; with another clip loaded just chainDiverged
    // flips, hence one more signal.
    EXPECT_EQ(changed.count(), 3);
}

}  // namespace
}  // namespace orvelo::test
