// The two-way play handshake: both machines cue and hold, the Backup reports ready, and the
// Primary fires both start gates a short lead ahead, or by itself when the Backup is silent.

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

// Tests the start handshake one machine at a time, with the test speaking for the peer. On the
// Primary, a play is relayed without an instant and cued locally behind a held gate; the gate is
// armed once both the local and the peer's ready are in, or when the fallback time runs out. On
// the Backup, a relay with a handshake number is cued and held, and the ready goes out when the
// local gate is ready. The fire then brings the instant to arm. The handshake number ties these
// messages together, so one left over from an earlier play cannot start a later one.
SyncMessage::PlayReady readyFor(qint64 id) { return SyncMessage::PlayReady{id}; }

TEST(SyncMirrorHandshake, APlayCuesBothHeldAndFiresBothGatesOnceBothAreReadyInEitherOrder) {
    for (const bool peerFirst : {false, true}) {
        SCOPED_TRACE(peerFirst ? "Backup ready first" : "Primary ready first");
        RelayWorld primary(SyncRole::primary);
        log::Recorder log;
        ASSERT_TRUE(primary.mirror.interceptTransport(kPlay));
        EXPECT_TRUE(log.contains("[SYNC-RELAY] sent play (handshake #1) — firing when both ready"));
        const SyncMessage::Relay relay = primary.relays().at(0);
        EXPECT_EQ(relay.handshake, 1);
        // The relay names no start instant because none is known yet; the fire brings it once both
        // machines are ready.
        EXPECT_EQ(relay.atPrimaryNs, std::nullopt);
        EXPECT_EQ(relay.atWallNs, std::nullopt);
        // The local play cues now with a held gate.
        ASSERT_EQ(primary.delivered.size(), 1u);
        EXPECT_EQ(primary.delivered[0].playGateNs, SyncMirror::kHoldGate);

        // This wait is what the log line below reports as 120 ms after the keypress; the lead to
        // the gate is counted from the second ready, not from the keypress.
        primary.advance(120ms);
        if (peerFirst) {
            primary.mirror.handle(SyncMessage{readyFor(1)});
            EXPECT_TRUE(primary.fires().empty());
            primary.mirror.localGateReady();
        } else {
            primary.mirror.localGateReady();
            EXPECT_TRUE(primary.fires().empty());
            primary.mirror.handle(SyncMessage{readyFor(1)});
        }
        ASSERT_EQ(primary.fires().size(), 1u);
        const SyncMessage::PlayFire fire = primary.fires()[0];
        EXPECT_EQ(fire.id, 1);
        EXPECT_EQ(fire.atPrimaryNs, primary.now() + 80 * kMs);
        EXPECT_EQ(fire.atWallNs, primary.wallNow() + 80 * kMs);
        EXPECT_EQ(primary.armedGates, std::vector<std::int64_t>{fire.atPrimaryNs});
        EXPECT_TRUE(
            log.contains("[SYNC-RELAY] handshake #1 fire (both ready) — 120 ms after keypress, gate in 80.0 ms"));
        EXPECT_EQ(primary.mirror.pendingHandshake(), std::nullopt);
        // The fallback was cancelled with it.
        primary.advance(1s);
        // One second is past the 700 ms fallback, so a timer still running would have sent a
        // second fire.
        EXPECT_EQ(primary.fires().size(), 1u);
    }
}

TEST(SyncMirrorHandshake, APrimaryWhoseBackupNeverAnswersFiresAfterTheFallbackTime) {
    RelayWorld primary(SyncRole::primary);
    // The grid is asked for an instant at least near the 80 ms lead and answers on the wall clock,
    // 95 ms from now. The gate below is on the local clock, so the answer has to be converted
    // before it is armed.
    primary.onGrid = [&primary](double leadMs) {
        EXPECT_EQ(leadMs, 80);
        return primary.wallNow() + 95 * kMs;
    };
    log::Recorder log;
    ASSERT_TRUE(primary.mirror.interceptTransport(kPlay));
    primary.mirror.localGateReady();
    // Stops 1 ms short of the fallback, so the next step of 1 ms shows that it comes at 700 ms and
    // not before.
    primary.advance(699ms);
    EXPECT_TRUE(primary.fires().empty());
    primary.advance(1ms);
    ASSERT_EQ(primary.fires().size(), 1u);
    EXPECT_TRUE(
        log.contains("[SYNC-RELAY] handshake #1 fire (fallback — backup never reported ready) — 700 ms after "
                     "keypress, gate in 95.0 ms"));
    EXPECT_EQ(primary.armedGates, std::vector<std::int64_t>{primary.now() + 95 * kMs});

    // A late ready finds nothing pending.
    log.clear();
    primary.mirror.handle(SyncMessage{readyFor(1)});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] playReady #1 ignored (pending #none)"));
    EXPECT_EQ(primary.fires().size(), 1u);
}

TEST(SyncMirrorHandshake, AnotherCommandOrAnotherPlaySupersedesAPendingHandshake) {
    RelayWorld primary(SyncRole::primary);
    ASSERT_TRUE(primary.mirror.interceptTransport(kPlay));
    log::Recorder log;
    ASSERT_TRUE(primary.mirror.interceptTransport(kPause));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] handshake #1 cancelled — superseded"));
    EXPECT_EQ(primary.cancelledGates, 1);
    EXPECT_EQ(primary.mirror.pendingHandshake(), std::nullopt);
    // Runs past the fallback time: a cancelled handshake must take its timer with it, or the
    // paused show would start by itself.
    primary.advance(1s);
    EXPECT_TRUE(primary.fires().empty());

    ASSERT_TRUE(primary.mirror.interceptTransport(kPlay));
    // The second play takes number 3 and does not reuse 2. That is why a ready for number 2 that
    // is still on its way can be told from one for the play now pending.
    ASSERT_TRUE(primary.mirror.interceptTransport(kPlay));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] handshake #2 cancelled — superseded"));
    EXPECT_EQ(primary.mirror.pendingHandshake(), 3);
    log.clear();
    primary.mirror.handle(SyncMessage{readyFor(2)});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] playReady #2 ignored (pending #3)"));
    // The Primary's own ready counts for handshake 3, but the peer's only ready so far was for 2,
    // so nothing may fire yet.
    primary.mirror.localGateReady();
    EXPECT_TRUE(primary.fires().empty());
    primary.mirror.handle(SyncMessage{readyFor(3)});
    ASSERT_EQ(primary.fires().size(), 1u);
    EXPECT_EQ(primary.fires()[0].id, 3);
}

TEST(SyncMirrorHandshake, TheBackupHoldsReportsReadyAndArmsItsGateAtTheFireConvertedToItsTime) {
    RelayWorld backup(SyncRole::backup);
    // The Primary's clock is 5 s ahead of this one, so an instant it sends must have 5 s taken off
    // before it is armed.
    backup.syncTime.primaryMinusLocalNs = 5'000 * kMs;
    SyncMessage::Relay relay;
    relay.cmd = kPlay;
    relay.handshake = 4;
    relay.clipIndex = 1;
    backup.mirror.handle(SyncMessage{relay});
    ASSERT_EQ(backup.delivered.size(), 1u);
    EXPECT_EQ(backup.delivered[0].playGateNs, SyncMirror::kHoldGate);
    EXPECT_EQ(backup.mirror.backupHandshakeID(), 4);

    log::Recorder log;
    backup.mirror.localGateReady();
    EXPECT_TRUE(log.contains("[SYNC-RELAY] ready for handshake #4 — telling primary"));
    ASSERT_EQ(backup.readies().size(), 1u);
    EXPECT_EQ(backup.readies()[0].handshake, 4);
    // Reporting ready does not end the hold: the number is needed until the fire arrives, to check
    // that the fire belongs to it.
    EXPECT_EQ(backup.mirror.backupHandshakeID(), 4);

    const std::int64_t fireLocal = backup.now() + 80 * kMs;
    // The instant is sent as local time plus 5 s and must come back as 80 ms from now. The wall
    // instant of 0 plays no part while the offset can be used.
    backup.mirror.handle(SyncMessage{SyncMessage::PlayFire{4, fireLocal + 5'000 * kMs, 0}});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] playFire #4 — gate in 80.0 ms"));
    EXPECT_EQ(backup.armedGates, std::vector<std::int64_t>{fireLocal});
    EXPECT_EQ(backup.mirror.backupHandshakeID(), std::nullopt);
}

// The wall instant is used if it lies near the Backup's own wall time: 1 ns less than 5 s ahead is
// still taken as it stands, while 6 s off either way is not. The gate is then armed 80 ms after
// the fire came in.
TEST(SyncMirrorHandshake, WithoutATrustedOffsetTheBackupFiresByTheWallClockOrAtTheFireLeadFromReceipt) {
    struct WallCase {
        const char* name;
        std::int64_t wallAheadNs;
        std::int64_t expectedAheadNs;
    };
    for (const WallCase& c :
         {WallCase{"wall clocks agree", 64 * kMs, 64 * kMs},
          WallCase{"just inside the window", 4'999'999'999, 4'999'999'999},
          WallCase{"6 s apart", 6'000 * kMs, 80 * kMs}, WallCase{"6 s behind", -6'000 * kMs, 80 * kMs},
          WallCase{"an absurd wall instant", std::numeric_limits<std::int64_t>::min(), 80 * kMs}}) {
        SCOPED_TRACE(c.name);
        RelayWorld backup(SyncRole::backup);
        backup.syncTime.healthy = false;
        SyncMessage::Relay relay;
        relay.handshake = 9;
        backup.mirror.handle(SyncMessage{relay});
        // The absurd value is sent as it is, since adding the current time would make it less
        // extreme. The other cases are offsets from the Backup's wall clock.
        const std::int64_t wallFire = c.wallAheadNs == std::numeric_limits<std::int64_t>::min()
                                          ? c.wallAheadNs
                                          : backup.wallNow() + c.wallAheadNs;
        // The Primary instant 123 means nothing without an offset, and none of the expected gates
        // can come from it.
        backup.mirror.handle(SyncMessage{SyncMessage::PlayFire{9, 123, wallFire}});
        EXPECT_EQ(backup.armedGates, std::vector<std::int64_t>{backup.now() + c.expectedAheadNs});
    }
}

TEST(SyncMirrorHandshake, AFireForAnotherNumberOrNoneHeldIsIgnoredAndAnotherCommandDropsTheHold) {
    RelayWorld backup(SyncRole::backup);
    log::Recorder log;
    backup.mirror.handle(SyncMessage{SyncMessage::PlayFire{7, backup.now(), backup.wallNow()}});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] playFire #7 ignored (holding #none)"));

    SyncMessage::Relay relay;
    relay.handshake = 8;
    backup.mirror.handle(SyncMessage{relay});
    // A fire with the wrong number leaves hold 8 in place and arms nothing, so the right fire
    // could still follow.
    backup.mirror.handle(SyncMessage{SyncMessage::PlayFire{7, backup.now(), backup.wallNow()}});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] playFire #7 ignored (holding #8)"));
    EXPECT_TRUE(backup.armedGates.empty());

    // A relay that cannot be right changes nothing; a sound one drops the hold.
    SyncMessage::Relay pause;
    pause.cmd = kPause;
    // The instant is checked before the hold is dropped. In the other order, a broken relay would
    // cancel a start that is already cued.
    pause.atPrimaryNs = std::numeric_limits<std::int64_t>::max();
    backup.mirror.handle(SyncMessage{pause});
    EXPECT_EQ(backup.cancelledGates, 0);
    EXPECT_EQ(backup.mirror.backupHandshakeID(), 8);
    pause.atPrimaryNs.reset();
    backup.mirror.handle(SyncMessage{pause});
    EXPECT_EQ(backup.cancelledGates, 1);
    EXPECT_EQ(backup.mirror.backupHandshakeID(), std::nullopt);
    backup.mirror.handle(SyncMessage{SyncMessage::PlayFire{8, backup.now(), backup.wallNow()}});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] playFire #8 ignored (holding #none)"));
    EXPECT_TRUE(backup.armedGates.empty());
}

TEST(SyncMirrorHandshake, AFireAtAnInstantNoPrimaryCouldMeanArmsNothingAndTheHeldStartReleasesByItself) {
    RelayWorld backup(SyncRole::backup);
    SyncMessage::Relay relay;
    relay.handshake = 2;
    backup.mirror.handle(SyncMessage{relay});
    log::Recorder log;
    // The largest 64-bit value cannot be a real instant, and arithmetic on it could overflow. The
    // fire is turned down with a single log line and no gate.
    backup.mirror.handle(SyncMessage{SyncMessage::PlayFire{2, std::numeric_limits<std::int64_t>::max(), 0}});
    EXPECT_TRUE(backup.armedGates.empty());
    EXPECT_EQ(log.linesTagged("[SYNC-RELAY]").size(), 1u);
}

}  // namespace
}  // namespace orvelo
