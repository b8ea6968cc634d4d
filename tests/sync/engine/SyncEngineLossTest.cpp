// A paired link that goes quiet or loses its peer: the states, the log lines, the redials'
// back-off and the pairing kept through the outage.

#include "SyncMachine.h"
#include "log/Log.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::SyncMachine;
using test::waitUntil;

TEST(SyncEngineLoss, HeartbeatsCarryEachSidesStateBothWays) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    primary.backupDelaySec = 2.0;
    backup.backupDelaySec = 1.5;
    primary.genlock = QStringLiteral("locked:1080p25");
    backup.outputKind = QStringLiteral("bmd");
    backup.engine.providers().setMirroring([] { return true; });
    backup.engine.providers().setSettingsWireStatus([] {
        return SettingsWireStatus{{QStringLiteral("Idle content")}, {}};
    });

    // Four heartbeats a second each way, each applied as it comes.
    int beatsAtBackup = 0, beatsAtPrimary = 0;
    // The counting ends with the counters: the engines outlive this body and beat on.
    QObject counting;
    QObject::connect(&backup.engine, &SyncEngine::peerChanged, &counting, [&] { ++beatsAtBackup; });
    QObject::connect(&primary.engine, &SyncEngine::peerChanged, &counting, [&] { ++beatsAtPrimary; });
    test::advanceBoth(primary, backup, 2000ms);
    ASSERT_TRUE(waitUntil([&] { return beatsAtBackup >= 8 && beatsAtPrimary >= 8; }));
    test::settle();
    // One more may be a hello the handshake repeated, or a beat due at the window's edge.
    EXPECT_LE(beatsAtBackup, 9);
    EXPECT_LE(beatsAtPrimary, 9);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.peerOutputKind() == "bmd" && backup.backupDelaySec == 2.0; }));
    EXPECT_TRUE(primary.engine.peerMirroring());
    EXPECT_EQ(primary.engine.peerSettingsOverrides(), QStringList{QStringLiteral("Idle content")});
    EXPECT_EQ(backup.engine.peerGenlock(), "locked:1080p25");
    EXPECT_FALSE(backup.engine.peerMirroring());
    // A Primary never takes its Backup's delay.
    EXPECT_EQ(primary.backupDelaySec, 2.0);
    // Within a thousandth of a second the Backup keeps its own value.
    primary.backupDelaySec = 2.0005;
    test::advanceBoth(primary, backup, 600ms);
    EXPECT_EQ(backup.backupDelaySec, 2.0);
    // A Backup whose clock channel is not healthy re-aims it at each heartbeat; a Primary
    // only when a repeated hello brings the port.
    EXPECT_GE(backup.clockTargetRefreshes, 4);
    EXPECT_LE(primary.clockTargetRefreshes, 2);
}

TEST(SyncEngineLoss, SilenceOfMoreThanFourSecondsLosesTheLinkAndThePrimaryReconnectsKeepingThePairing) {
    log::Recorder recorder;
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    const auto record = primary.store.load();

    // The Backup's time stands still: it sends nothing more.
    primary.advance(4000ms);
    EXPECT_EQ(primary.engine.linkState(), SyncLinkState::connected);
    primary.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::lost; }));
    EXPECT_TRUE(recorder.contains("[SYNC] link lost: heartbeats stopped"));
    EXPECT_EQ(primary.lostCalls, 1);
    EXPECT_FALSE(primary.engine.peerMirroring());

    // The redial a second later finds the Backup, which takes it as the same pairing.
    primary.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] {
        return primary.engine.linkState() == SyncLinkState::connected &&
               backup.engine.linkState() == SyncLinkState::connected;
    }));
    EXPECT_EQ(primary.connectedCalls, 2);
    EXPECT_EQ(primary.store.load()->secretHex, record->secretHex);
    EXPECT_EQ(primary.store.load()->roleEpoch, record->roleEpoch);
    EXPECT_FALSE(primary.engine.lostNotice());
}

TEST(SyncEngineLoss, AnOutageNeverDissolvesThePairingAndThePrimaryRedialsWithBackOff) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    int dials = 0;
    QObject::connect(&primary.engine, &SyncEngine::linkStateChanged, [&] {
        if (primary.engine.linkState() == SyncLinkState::connecting) ++dials;
    });
    {
        SyncMachine backup(QStringLiteral("Stage Right"));
        primary.pairWith(backup);
    }
    // The Backup's port, where it was last reached, now refuses every dial at once.
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::lost; }));
    const int dialsBefore = dials;

    // Each refused redial waits longer: 1, 2, 4, 8, then 8 s.
    std::vector<int> redials;
    for (const auto wait : {950ms, 100ms, 1900ms, 100ms, 3900ms, 100ms, 7900ms, 100ms, 7900ms, 100ms}) {
        primary.advance(wait);
        waitUntil([&] { return primary.engine.linkState() != SyncLinkState::connecting; });
        redials.push_back(dials - dialsBefore);
    }
    EXPECT_EQ(redials, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5}));

    EXPECT_EQ(primary.store.load(), primary.engine.pairing());
    EXPECT_TRUE(primary.engine.pairing().has_value());
    EXPECT_FALSE(primary.engine.lostPeer());
}

TEST(SyncEngineLoss, TheLossGraceEndsWithANoticeButKeepsThePairingAndItsSecret) {
    log::Recorder recorder;
    SyncMachine backup(QStringLiteral("Stage Right"));
    {
        SyncMachine primary(QStringLiteral("Stage Left"));
        primary.pairWith(backup);
    }
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::lost; }));
    const auto record = backup.store.load();
    backup.advance(10500ms);
    ASSERT_TRUE(waitUntil([&] { return backup.engine.lostNotice().has_value(); }));
    EXPECT_EQ(backup.engine.lostNotice(), "Stage Left lost — still paired, reconnecting when it returns");
    EXPECT_TRUE(recorder.contains("[SYNC] peer did not return — still paired, waiting for it"));
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::lost);
    EXPECT_EQ(backup.store.load(), record);
    EXPECT_EQ(backup.engine.pairing(), record);
    EXPECT_FALSE(backup.engine.lostPeer());
    EXPECT_EQ(backup.forgetPairingCalls, 0);
}

TEST(SyncEngineLoss, SendingWhileTheLinkIsLostDropsTheMessageForGood) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    primary.engine.send({SyncMessage::CheckUpdates{}});
    ASSERT_TRUE(waitUntil([&] { return backup.delivered.size() == 1; }));

    primary.advance(4300ms);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::lost; }));
    primary.engine.send({SyncMessage::VerifyMedia{}});
    test::settle();
    primary.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::connected; }));
    primary.engine.send({SyncMessage::CheckUpdates{}});
    ASSERT_TRUE(waitUntil([&] { return backup.delivered.size() == 2; }));
    for (const SyncMessage& message : backup.delivered)
        EXPECT_TRUE(std::holds_alternative<SyncMessage::CheckUpdates>(message.payload)) << caseName(message);
}

}  // namespace
}  // namespace orvelo
