// The Backup's side of the relay: which relays it runs, the deadline it converts each to,
// the delay it runs behind by, and loading the Primary's clip first.

#include "RelayWorld.h"

#include "SyncPairingOfRole.h"
#include "log/Log.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::kMs;
using test::kPause;
using test::kPlay;
using test::RelayWorld;
using Case = OSCCommand::Case;

// Primary clock minus Backup clock, so a deadline becomes local by subtracting it. A deadline 200
// ms ahead is sent as now + 7200 ms; scheduling it unconverted would be 7 s late and fail the
// exact comparisons below.
constexpr std::int64_t kOffset = 7'000 * kMs;

// With no deadline, wall instant, lead or clip index set, such a relay runs on receipt and asks
// for no other clip first. Tests add only the field they are about.
SyncMessage::Relay relayOf(const OSCCommand& command) {
    SyncMessage::Relay relay;
    relay.cmd = command;
    return relay;
}

// A scheduled relay as the Primary sends it, due `aheadNs` from the Backup's now.
SyncMessage::Relay scheduled(const RelayWorld& backup, const OSCCommand& command, std::int64_t aheadNs) {
    SyncMessage::Relay relay = relayOf(command);
    relay.atPrimaryNs = backup.now() + aheadNs + kOffset;
    // No offset is added here: the wall clocks of the two machines are taken to agree, unlike the
    // clocks behind atPrimaryNs. Tests that need a disagreement overwrite this field.
    relay.atWallNs = backup.wallNow() + aheadNs;
    relay.leadMs = double(aheadNs) / kMs;
    relay.clipIndex = 1;
    return relay;
}

// A Backup following a Primary whose clock runs kOffset ahead.
struct FollowingBackup : RelayWorld {
    FollowingBackup() : RelayWorld(SyncRole::backup) { syncTime.primaryMinusLocalNs = kOffset; }
};

TEST(SyncMirrorReceive, ARelayReachingAMachineThatDoesNotFollowIsDroppedWithItsReason) {
    struct DropCase {
        const char* name;
        std::function<void(RelayWorld&)> arrange;
        std::string line;
    };
    // Each case breaks one condition of a Backup that would otherwise run the relay, so any one of
    // them is enough for the drop. The line names all three values, which shows that the other two
    // were still right.
    const std::vector<DropCase> cases = {
        {"a Primary", [](RelayWorld& w) { w.engine.setPairing(test::pairingOfRole(SyncRole::primary)); },
         "[SYNC-RELAY] recv pause DROPPED (role=primary link=up localControl=0)"},
        {"no pairing", [](RelayWorld& w) { w.engine.setPairing(std::nullopt); },
         "[SYNC-RELAY] recv pause DROPPED (role=none link=up localControl=0)"},
        {"link lost", [](RelayWorld& w) { w.engine.setLinkState(SyncLinkState::lost); },
         "[SYNC-RELAY] recv pause DROPPED (role=backup link=down localControl=0)"},
        {"local control", [](RelayWorld& w) { w.mirror.setLocalControl(true); },
         "[SYNC-RELAY] recv pause DROPPED (role=backup link=up localControl=1)"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        RelayWorld backup(SyncRole::backup);
        c.arrange(backup);
        log::Recorder log;
        backup.mirror.handle(SyncMessage{relayOf(kPause)});
        EXPECT_TRUE(log.contains(c.line));
        // The relay has no deadline and would have run at once if accepted. The extra second shows
        // that it was not put off either.
        backup.advance(1s);
        EXPECT_TRUE(backup.delivered.empty());
    }
}

TEST(SyncMirrorReceive, TheDeadlineComesFromTheClockOffsetTheWallClockOrTheReceiptInThatOrder) {
    struct DeadlineCase {
        const char* name;
        bool healthy;
        std::int64_t wallAheadNs;  // of the relay's wall instant; 0: none sent
        double leadMs;             // 0: none sent
        std::string line;
        // 0 and -1 differ: 0 still goes through the scheduler with a deadline of now, while -1
        // bypasses it and leaves scheduledAt empty.
        std::int64_t expectedAheadNs;  // -1: run on receipt
    };
    // The sources disagree on purpose, so the result tells which was used. A healthy clock gives
    // 200 ms although the wall instant says 6 s; without it the wall gives 150 ms, not the lead's
    // 200. When the wall is 6 s off, the receipt counts: lead less 3 ms for the journey, so 200
    // becomes 197, and 2 is held at 0 instead of going negative. The last case still carries
    // atPrimaryNs, but without a healthy clock it cannot be converted.
    const std::vector<DeadlineCase> cases = {
        {"healthy clock", true, 6'000 * kMs, 200, "[SYNC-RELAY] recv pause", 200 * kMs},
        {"wall clocks agree", false, 150 * kMs, 200,
         "[SYNC-RELAY] clock not converged — using wall-clock deadline (fire in 150 ms)", 150 * kMs},
        {"wall clocks 6 s apart, lead 2 ms", false, 6'000 * kMs, 2,
         "[SYNC-RELAY] wall clocks disagree by 6.0 s — check 'set date & time automatically' on both machines; "
         "falling back to receipt approximation",
         0},
        {"wall clocks 6 s apart, lead 200 ms", false, -6'000 * kMs, 200,
         "[SYNC-RELAY] approximating deadline from receipt (fire in 197 ms)", 197 * kMs},
        {"no wall instant, no lead", false, 0, 0, "[SYNC-RELAY] recv pause", -1},
    };
    for (const DeadlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        FollowingBackup backup;
        backup.syncTime.healthy = c.healthy;
        SyncMessage::Relay relay = scheduled(backup, kPause, 200 * kMs);
        relay.atWallNs = c.wallAheadNs == 0 ? std::nullopt : std::optional<qint64>(backup.wallNow() + c.wallAheadNs);
        relay.leadMs = c.leadMs == 0 ? std::nullopt : std::optional<double>(c.leadMs);
        log::Recorder log;
        // Taken before the relay is handled, since the expected deadline is counted from the
        // moment of receipt.
        const std::int64_t start = backup.now();
        backup.mirror.handle(SyncMessage{relay});
        EXPECT_TRUE(log.contains(c.line));
        if (c.expectedAheadNs < 0) {
            ASSERT_EQ(backup.delivered.size(), 1u);
            EXPECT_TRUE(backup.syncTime.scheduledAt.empty());
            continue;
        }
        ASSERT_EQ(backup.syncTime.scheduledAt, std::vector<std::int64_t>{start + c.expectedAheadNs});
        backup.advance(std::chrono::milliseconds(c.expectedAheadNs / kMs));
        ASSERT_EQ(backup.delivered.size(), 1u);
        EXPECT_EQ(backup.delivered[0].command, kPause);
    }
}

TEST(SyncMirrorReceive, APlayWithADeadlineCuesNowAndStartsThroughTheGate) {
    FollowingBackup backup;
    backup.mirror.handle(SyncMessage{scheduled(backup, kPlay, 800 * kMs)});
    ASSERT_EQ(backup.delivered.size(), 1u);
    // The command is handed over before its deadline, so the clip can be made ready during the 800
    // ms, and the gate holds the start until then. Delivering it only at the deadline would add
    // the time to cue to the start.
    EXPECT_EQ(backup.delivered[0].playGateNs, backup.now() + 800 * kMs);
}

TEST(SyncMirrorReceive, ABackupRunningBehindShiftsOnlyThePlay) {
    FollowingBackup backup;
    const std::int64_t start = backup.now();
    SyncMessage::Relay play = scheduled(backup, kPlay, 800 * kMs);
    play.behindSec = 1.5;
    backup.mirror.handle(SyncMessage{play});
    EXPECT_EQ(backup.mirror.effectiveBehindSec(), 1.5);
    EXPECT_TRUE(backup.delivered.empty());
    // 800 ms to the deadline plus 1.5 s behind makes 2300 ms. With a delay the whole play is held
    // back instead of being cued early, so when it is delivered its gate is 0 and it starts at
    // once.
    EXPECT_EQ(backup.syncTime.scheduledAt, std::vector<std::int64_t>{start + 2'300 * kMs});
    backup.advance(2300ms);
    ASSERT_EQ(backup.delivered.size(), 1u);
    EXPECT_EQ(backup.delivered[0].playGateNs, 0);

    SyncMessage::Relay pause = scheduled(backup, kPause, 200 * kMs);
    pause.behindSec = 1.5;
    backup.mirror.handle(SyncMessage{pause});
    // The pause carries the same 1.5 s, yet is due after its own 200 ms: the delay is not added to
    // it.
    EXPECT_EQ(backup.syncTime.scheduledAt.back(), backup.now() + 200 * kMs);

    // A delayed-follow relay without a deadline waits out the delay for a play only.
    SyncMessage::Relay directPlay = relayOf(kPlay);
    // With no deadline to add to, the delay counts from receipt: now + 2000 ms. The newer relay's
    // value also replaces the 1.5 s held until now.
    directPlay.behindSec = 2;
    backup.mirror.handle(SyncMessage{directPlay});
    EXPECT_EQ(backup.syncTime.scheduledAt.back(), backup.now() + 2'000 * kMs);
    EXPECT_EQ(backup.mirror.effectiveBehindSec(), 2.0);
}

TEST(SyncMirrorReceive, ASeekWhilePlayingGatesTheFrameAfterItAndRunsNow) {
    FollowingBackup backup;
    // Playback has to be running for this path: the seek is delivered at once and only the frame
    // after it waits for the gate, 200 ms on.
    backup.playing(true);
    const OSCCommand seek = OSCCommand::withNumber(Case::gotoSeconds, 4);
    backup.mirror.handle(SyncMessage{scheduled(backup, seek, 200 * kMs)});
    ASSERT_EQ(backup.delivered.size(), 1u);
    EXPECT_EQ(backup.delivered[0].seekGateNs, backup.now() + 200 * kMs);
}

TEST(SyncMirrorReceive, ARelayForAnotherClipLoadsThatClipFirstUnlessItIsALoad) {
    FollowingBackup backup;
    backup.clipIndex = 2;
    SyncMessage::Relay pause = relayOf(kPause);
    pause.clipIndex = 3;
    log::Recorder log;
    backup.mirror.handle(SyncMessage{pause});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] clip mismatch — loading clip 3 before pause"));
    // The order matters: a pause delivered ahead of the load would act on the clip being left.
    EXPECT_EQ(backup.deliveredCommands(),
              (std::vector<OSCCommand>{OSCCommand::withInteger(Case::loadIndex, 3), kPause}));

    backup.delivered.clear();
    // A load chooses its own clip, so the index in the relay is not loaded first; otherwise clip 3
    // would be opened only to be replaced by clip 5.
    SyncMessage::Relay load = relayOf(OSCCommand::withInteger(Case::loadIndex, 5));
    load.clipIndex = 3;
    backup.mirror.handle(SyncMessage{load});
    EXPECT_EQ(backup.deliveredCommands(), std::vector<OSCCommand>{OSCCommand::withInteger(Case::loadIndex, 5)});

    // No clip loaded here at all counts as another clip.
    backup.delivered.clear();
    backup.clipIndex = std::nullopt;
    backup.mirror.handle(SyncMessage{pause});
    EXPECT_EQ(backup.delivered.size(), 2u);
}

// Both machines cue at the deadline, and each clip's picture lands after it, not as soon as
// each machine has opened its copy; a command run at once lands its picture at once.
TEST(SyncMirrorReceive, AClipCuedAtTheDeadlineLandsItsPictureAfterItOnBothMachines) {
    const OSCCommand cue = OSCCommand::withInteger(Case::loadIndex, 2);
    RelayWorld primary(SyncRole::primary);
    // True means the mirror has taken the command over: it delivers it itself at the deadline, so
    // the caller must not run it as well.
    ASSERT_TRUE(primary.mirror.interceptTransport(cue));
    primary.advance(200ms);
    ASSERT_EQ(primary.delivered.size(), 1u);
    // The landing time is counted from the deadline that both machines share. Counting from when
    // each had its file open would let the slower one show its picture later.
    EXPECT_EQ(primary.delivered[0].cueLandingNs, primary.delivered[0].atLocalNs);

    FollowingBackup backup;
    backup.mirror.handle(SyncMessage{scheduled(backup, cue, 200 * kMs)});
    backup.advance(200ms);
    ASSERT_EQ(backup.delivered.size(), 1u);
    EXPECT_EQ(backup.delivered[0].cueLandingNs, backup.delivered[0].atLocalNs);
    // Taking the value outside a delivery gives 0, so a later cue cannot pick up the landing time
    // of this one.
    EXPECT_EQ(backup.mirror.takePendingCueLandingNs(), 0) << "only for the command delivered then";

    backup.delivered.clear();
    backup.mirror.handle(SyncMessage{relayOf(cue)});
    ASSERT_EQ(backup.delivered.size(), 1u);
    EXPECT_EQ(backup.delivered[0].cueLandingNs, 0);
}

TEST(SyncMirrorReceive, ACommandWhoseClipIsOfflineHereIsSkippedAfterTheLoad) {
    FollowingBackup backup;
    backup.clipIndex = 2;
    // Replaces the world's own recording, so the callback has to record each command itself. The
    // block is set inside the load's delivery, and the mirror must look at it after that returns
    // and before it delivers the play.
    backup.mirror.setRelayDelivery([&backup](const OSCCommand& command) {
        backup.delivered.push_back({command, backup.now(), 0, 0});
        // The window marks the clip as offline instead of cueing it.
        if (command.kind() == Case::loadIndex) backup.mirror.setFollowBlocked(QStringLiteral("Opener.mov"));
    });
    SyncMessage::Relay play = relayOf(kPlay);
    play.clipIndex = 4;
    log::Recorder log;
    backup.mirror.handle(SyncMessage{play});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] play skipped — Opener.mov is offline here"));
    EXPECT_EQ(backup.deliveredCommands(), std::vector<OSCCommand>{OSCCommand::withInteger(Case::loadIndex, 4)});
}

TEST(SyncMirrorReceive, HostileNumbersInARelayRunNothingOutOfRangeAndNeverUndefinedArithmetic) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    {
        SCOPED_TRACE("a deadline at the end of time");
        FollowingBackup backup;
        SyncMessage::Relay pause = scheduled(backup, kPause, 0);
        // The converted deadline is still a valid number but lies far beyond anything worth
        // waiting for, so the pause is neither scheduled nor run. Two tagged lines are expected
        // all the same.
        pause.atPrimaryNs = kMax;
        log::Recorder log;
        backup.mirror.handle(SyncMessage{pause});
        EXPECT_TRUE(backup.syncTime.scheduledAt.empty());
        EXPECT_TRUE(backup.delivered.empty());
        EXPECT_EQ(log.linesTagged("[SYNC-RELAY]").size(), 2u);
    }
    {
        SCOPED_TRACE("a deadline at the start of time runs at once");
        FollowingBackup backup;
        SyncMessage::Relay pause = scheduled(backup, kPause, 0);
        // Subtracting the 7 s offset from the smallest value would overflow, and a wrapped result
        // would land in the far future. It has to count as long past, which means run now.
        pause.atPrimaryNs = kMin;
        backup.mirror.handle(SyncMessage{pause});
        backup.advance(1ms);
        EXPECT_EQ(backup.delivered.size(), 1u);
    }
    {
        SCOPED_TRACE("a huge delay is held to the longest the settings allow");
        FollowingBackup backup;
        SyncMessage::Relay play = scheduled(backup, kPlay, 0);
        // 1e300 seconds does not fit a 64-bit count of nanoseconds, and converting such a double
        // is undefined, so the limit has to be applied before the conversion. Held to 30 s, the
        // play is due at now + 0 + 30,000 ms.
        play.behindSec = 1e300;
        backup.mirror.handle(SyncMessage{play});
        EXPECT_EQ(backup.mirror.effectiveBehindSec(), 30.0);
        EXPECT_EQ(backup.syncTime.scheduledAt, std::vector<std::int64_t>{backup.now() + 30'000 * kMs});
    }
    {
        SCOPED_TRACE("a huge lead is held to the longest a Primary uses");
        FollowingBackup backup;
        backup.syncTime.healthy = false;
        SyncMessage::Relay pause = relayOf(kPause);
        pause.atPrimaryNs = 0;
        // With no healthy clock and no wall instant only the lead is left. It is held to 800 ms,
        // and the same 3 ms as in the deadline table comes off, which leaves 797.
        pause.leadMs = 1e300;
        backup.mirror.handle(SyncMessage{pause});
        EXPECT_EQ(backup.syncTime.scheduledAt, std::vector<std::int64_t>{backup.now() + 797 * kMs});
    }
    {
        SCOPED_TRACE("a negative delay counts as none");
        FollowingBackup backup;
        SyncMessage::Relay play = relayOf(kPlay);
        play.behindSec = -1e300;
        // The handshake number shows that the relay was handled to the end and not rejected for
        // its negative delay.
        play.handshake = 3;
        backup.mirror.handle(SyncMessage{play});
        EXPECT_EQ(backup.mirror.backupHandshakeID(), 3);
    }
    {
        SCOPED_TRACE("wall and lead at the limits");
        FollowingBackup backup;
        backup.syncTime.healthy = false;
        SyncMessage::Relay pause = relayOf(kPause);
        // Every source is unusable at once: the clock is not healthy, the wall instant is so far
        // back that a plain difference from now could overflow, and the lead is hugely negative.
        // The pause then runs before time moves on at all.
        pause.atPrimaryNs = kMax;
        pause.atWallNs = kMin;
        pause.leadMs = -1e300;
        backup.mirror.handle(SyncMessage{pause});
        EXPECT_EQ(backup.delivered.size(), 1u);
    }
}

}  // namespace
}  // namespace orvelo
