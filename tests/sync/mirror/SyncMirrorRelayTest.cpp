// The Primary's relay: which transport actions go to the Backup in which shape, when the
// Primary runs them itself, and the deadlines both sides fire on.

#include "RelayWorld.h"

#include "SyncPairingOfRole.h"
#include "log/Log.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::kMs;
using test::kPause;
using test::kPlay;
using test::RelayWorld;
using Case = OSCCommand::Case;

// One row of the decision table. The arrange step bends a fresh Primary, the command goes to
// interceptTransport, and the other fields are the expected outcome. A taken command is run by the
// relay and must not be run by the caller; one not taken is left to the caller, even when a relay
// went out, so taken and sent vary separately.
struct DecisionCase {
    const char* name;
    std::function<void(RelayWorld&)> arrange;
    OSCCommand command;
    // What interceptTransport answers, and the line it logs ("" for none).
    bool taken;
    std::string line;
    // Whether a relay went out, and whether it carries a deadline.
    bool sent;
    // Looked at only when sent is true, because the loop leaves the row before reading a relay
    // that does not exist.
    bool withDeadline;
};

TEST(SyncMirrorRelay, EachStateOfTheLinkAndTheSettingsDecidesWhetherAndHowACommandIsRelayed) {
    // Each row starts from the world's defaults, under which commands are scheduled with a 200 ms
    // lead, as the last row shows by arranging nothing. An arrange step therefore names just what
    // moves the outcome away from, or keeps it at, that default.
    const std::vector<DecisionCase> cases = {
        {"no pairing", [](RelayWorld& w) { w.engine.setPairing(std::nullopt); }, kPause, false, "", false, false},
        {"a Backup asks", [](RelayWorld& w) { w.engine.setPairing(test::pairingOfRole(SyncRole::backup)); }, kPause,
         false, "", false, false},
        {"link lost", [](RelayWorld& w) { w.engine.setLinkState(SyncLinkState::lost); }, kPause, false, "", false,
         false},
        {"backup not mirroring", [](RelayWorld& w) { w.engine.setPeerMirroring(false); }, kPause, false,
         "[SYNC-RELAY] not relaying pause — backup not mirroring", false, false},
        {"delayed follow", [](RelayWorld& w) { w.settings.syncBackupDelaySec.set(1.5); }, kPause, false,
         "[SYNC-RELAY] sent pause — delayed follow, backup runs 1.5 s behind", true, false},
        {"firing off on the display", [](RelayWorld& w) { w.settings.syncFiringEnabled.set(false); }, kPause, false,
         "[SYNC-RELAY] sent pause best-effort (firing OFF, parity ok)", true, false},
        {"firing off on an AJA card",
         [](RelayWorld& w) {
             // Turning firing off gives up the deadline on the display but not on a card: with aja
             // on both sides the pause is still taken and scheduled.
             w.settings.syncFiringEnabled.set(false);
             w.localOutputKind = QStringLiteral("aja");
             w.engine.setPeerOutputKind(QStringLiteral("aja"));
         },
         kPause, true, "[SYNC-RELAY] sent pause, both fire in 200 ms", true, true},
        {"firing off on a DeckLink",
         [](RelayWorld& w) {
             // Two rules meet here: a bmd output keeps its deadline with firing off, and an empty
             // peer kind counts as equal to the local one.
             w.settings.syncFiringEnabled.set(false);
             w.localOutputKind = QStringLiteral("bmd");
             w.engine.setPeerOutputKind(QString());
         },
         kPause, true, "[SYNC-RELAY] sent pause, both fire in 200 ms", true, true},
        {"outputs of two kinds",
         [](RelayWorld& w) {
             // With unequal kinds the relay still carries a deadline, but the answer is false, so
             // the Primary's caller acts at once while the Backup is told a lead. This is the one
             // row that is sent with a deadline and yet not taken.
             w.localOutputKind = QStringLiteral("aja");
             w.engine.setPeerOutputKind(QStringLiteral("display"));
         },
         kPause, false, "[SYNC-RELAY] sent pause best-effort (firing on, parity MISMATCH)", true, false},
        {"peer kind not known yet counts as the same", [](RelayWorld& w) { w.engine.setPeerOutputKind(QString()); },
         kPause, true, "[SYNC-RELAY] sent pause, both fire in 200 ms", true, true},
        {"a command with a payload", [](RelayWorld&) {}, OSCCommand::withInteger(Case::loadIndex, 3), true,
         "[SYNC-RELAY] sent loadIndex(3), both fire in 200 ms", true, true},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps settings and sent relays from leaking into the next one,
        // which the exact relay count below relies on.
        RelayWorld primary(SyncRole::primary);
        c.arrange(primary);
        // Created after the arrange step, so that the lines judged are those of the intercept and
        // not of the setup.
        log::Recorder log;
        EXPECT_EQ(primary.mirror.interceptTransport(c.command), c.taken);
        const std::vector<std::string> lines = log.linesTagged("[SYNC-RELAY]");
        if (c.line.empty()) {
            // The streamed message is evaluated only when the expectation fails, and it fails only
            // when there is a line, so front() is not called on an empty vector.
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_TRUE(log.contains(c.line)) << (lines.empty() ? "nothing logged" : lines.front());
        }
        const std::vector<SyncMessage::Relay> relays = primary.relays();
        // Asserted rather than expected, because relays[0] is read below. It also rules out a
        // command being sent twice.
        ASSERT_EQ(relays.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        EXPECT_EQ(relays[0].cmd, c.command);
        // The clip index goes along in each shape of relay, with or without a deadline.
        EXPECT_EQ(relays[0].clipIndex, 1);
        EXPECT_EQ(relays[0].leadMs.has_value(), c.withDeadline);
        // The table holds only pause and loadIndex, and neither opens a handshake; that is for
        // plays.
        EXPECT_EQ(relays[0].handshake, std::nullopt);
    }
}

// With a delay set, even a play is neither scheduled nor gated: the relay tells how far behind to
// run and when the Primary acted, and the answer false sends the caller off immediately.
TEST(SyncMirrorRelay, ADelayedFollowCarriesTheDelayAndNowAndTheCallerActsAtOnce) {
    RelayWorld primary(SyncRole::primary);
    primary.settings.syncBackupDelaySec.set(2);
    EXPECT_FALSE(primary.mirror.interceptTransport(kPlay));
    ASSERT_EQ(primary.relays().size(), 1u);
    const SyncMessage::Relay relay = primary.relays()[0];
    EXPECT_EQ(relay.behindSec, 2.0);
    // Time stands still between the intercept and this check, so the instants can be compared
    // exactly. Here they mean the present, whereas in a scheduled relay the same two fields hold
    // the deadline.
    EXPECT_EQ(relay.atPrimaryNs, primary.now());
    EXPECT_EQ(relay.atWallNs, primary.wallNow());
    EXPECT_EQ(relay.leadMs, std::nullopt);
    EXPECT_TRUE(primary.delivered.empty());
}

// The lead, the two absolute instants in the relay and the local run must all name the same
// moment, or the two machines would act apart.
TEST(SyncMirrorRelay, AScheduledCommandRunsHereAtTheDeadlineItSends) {
    RelayWorld primary(SyncRole::primary);
    const std::int64_t start = primary.now();
    ASSERT_TRUE(primary.mirror.interceptTransport(kPause));
    const SyncMessage::Relay relay = primary.relays().at(0);
    EXPECT_EQ(relay.leadMs, 200.0);
    EXPECT_EQ(relay.atPrimaryNs, start + 200 * kMs);
    // The same deadline is given on the wall clock as well, with the same 200 ms added to that
    // clock's own present.
    EXPECT_EQ(relay.atWallNs, primary.wallNow() + 200 * kMs);

    // Steps to both sides of the deadline: nothing has run at 199 ms, and the pause runs at
    // exactly 200 ms.
    primary.advance(199ms);
    EXPECT_TRUE(primary.delivered.empty());
    primary.advance(1ms);
    ASSERT_EQ(primary.delivered.size(), 1u);
    EXPECT_EQ(primary.delivered[0].command, kPause);
    EXPECT_EQ(primary.delivered[0].atLocalNs, start + 200 * kMs);
}

TEST(SyncMirrorRelay, TheDeadlineMovesOntoTheOutputsFrameGridWhenItCanAlign) {
    RelayWorld primary(SyncRole::primary);
    // The hook gets the plain lead and answers with an instant on the wall clock. Here it moves
    // the deadline from 200 to 217 ms ahead.
    primary.onGrid = [&primary](double leadMs) {
        EXPECT_EQ(leadMs, 200);
        return primary.wallNow() + 217 * kMs;
    };
    log::Recorder log;
    const std::int64_t start = primary.now();
    ASSERT_TRUE(primary.mirror.interceptTransport(kPause));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] deadline frame-grid aligned (+217.0 ms)"));
    // The grid answer is in wall time, so its distance from the present has to be carried over to
    // the Primary's own clock. Both fields must move by the same 17 ms.
    EXPECT_EQ(primary.relays().at(0).atPrimaryNs, start + 217 * kMs);
    EXPECT_EQ(primary.relays().at(0).atWallNs, primary.wallNow() + 217 * kMs);

    // A grid instant that is not ahead leaves the plain deadline.
    RelayWorld unaligned(SyncRole::primary);
    // An answer equal to the present is 0 ms ahead. Taking it would leave the Backup no time, so
    // the 200 ms deadline stands.
    unaligned.onGrid = [&unaligned](double) { return unaligned.wallNow(); };
    log.clear();
    ASSERT_TRUE(unaligned.mirror.interceptTransport(kPause));
    EXPECT_FALSE(log.contains("[SYNC-RELAY] deadline frame-grid aligned (+0.0 ms)"));
    EXPECT_EQ(unaligned.relays().at(0).atPrimaryNs, unaligned.now() + 200 * kMs);
}

// Towards build 279 a play is sent with a fixed deadline and no handshake. The lead setting of 300
// ms gives way to 800 ms, the same lead a scrub resume gets under the default setting.
TEST(SyncMirrorRelay, APlayTowardsAnOlderPeerLeavesThroughTheStartGateWithTheLongerLead) {
    RelayWorld primary(SyncRole::primary);
    primary.engine.setPeerBuild(279);
    primary.settings.syncLeadMs.set(300);
    log::Recorder log;
    const std::int64_t start = primary.now();
    ASSERT_TRUE(primary.mirror.interceptTransport(kPlay));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] sent play, both fire in 800 ms"));
    const SyncMessage::Relay relay = primary.relays().at(0);
    EXPECT_EQ(relay.leadMs, 800.0);
    EXPECT_EQ(relay.handshake, std::nullopt);
    // The local play runs now and takes the deadline as its start gate.
    ASSERT_EQ(primary.delivered.size(), 1u);
    EXPECT_EQ(primary.delivered[0].atLocalNs, start);
    // The gate is an absolute instant on the local clock, not a duration. The play command is
    // delivered at start, but its gate lies 800 ms later.
    EXPECT_EQ(primary.delivered[0].playGateNs, start + 800 * kMs);
}

// While playing, the seek itself is done at once and only the frame that follows is held to the
// deadline. While stopped, the whole command waits, as a pause does.
TEST(SyncMirrorRelay, ASeekWhilePlayingGatesTheFrameAfterTheSeekAndOneWhileStoppedWaitsForTheDeadline) {
    const OSCCommand seek = OSCCommand::withNumber(Case::gotoSeconds, 12.5);
    RelayWorld playing(SyncRole::primary);
    playing.playing(true);
    const std::int64_t start = playing.now();
    ASSERT_TRUE(playing.mirror.interceptTransport(seek));
    ASSERT_EQ(playing.delivered.size(), 1u);
    EXPECT_EQ(playing.delivered[0].atLocalNs, start);
    // The gate equals the deadline of an ordinary scheduled command: start plus the 200 ms lead.
    EXPECT_EQ(playing.delivered[0].seekGateNs, start + 200 * kMs);

    RelayWorld stopped(SyncRole::primary);
    ASSERT_TRUE(stopped.mirror.interceptTransport(seek));
    EXPECT_TRUE(stopped.delivered.empty());
    stopped.advance(200ms);
    ASSERT_EQ(stopped.delivered.size(), 1u);
    // Zero means no gate: the seek already ran at the deadline, so nothing is left to hold back.
    EXPECT_EQ(stopped.delivered[0].seekGateNs, 0);
}

// The delivered command may come back through interceptTransport on its way to being run. It must
// then be let through, or it would be scheduled another 200 ms ahead each time and never run.
TEST(SyncMirrorRelay, ACommandRunByTheRelayPassesThroughWhenItAsksAgain) {
    RelayWorld primary(SyncRole::primary);
    std::vector<bool> answers;
    // This handler asks the relay again from inside the delivery, which is the re-entry under
    // test.
    primary.mirror.setRelayDelivery(
        [&](const OSCCommand& command) { answers.push_back(primary.mirror.interceptTransport(command)); });
    log::Recorder log;
    ASSERT_TRUE(primary.mirror.interceptTransport(kPause));
    primary.advance(200ms);
    // Exactly one answer, and it is false: the handler ran once and was told to carry the command
    // out itself.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] pass-through (scheduled re-entry): pause"));
    // Still the one relay of the first intercept, so the re-entry did not send the pause a second
    // time.
    EXPECT_EQ(primary.relays().size(), 1u);
    // Past the delivery, the next command is relayed again.
    EXPECT_TRUE(primary.mirror.interceptTransport(kPause));
}

// Calls the delivery step directly with no handler set. The command cannot be run then, so the log
// has to name it together with its payload.
TEST(SyncMirrorRelay, ADeliveryWithoutAHandlerIsLoggedAsLost) {
    RelayWorld primary(SyncRole::primary);
    primary.mirror.setRelayDelivery(nullptr);
    log::Recorder log;
    primary.mirror.deliverScheduled(OSCCommand::withNumber(Case::jump, -5));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] ERROR: no delivery handler — jump(-5) LOST"));
}

// Covers actions the Primary has already taken live: they are passed on without a deadline and are
// not delivered back here. Only the link and the peer's mirroring can hold them up.
TEST(SyncMirrorRelay, LiveActionsGoDirectOnlyToAMirroringBackup) {
    const OSCCommand seek = OSCCommand::withNumber(Case::gotoSeconds, 3.25);
    RelayWorld primary(SyncRole::primary);
    // The delay and the firing settings are not consulted.
    primary.settings.syncBackupDelaySec.set(3);
    primary.settings.syncFiringEnabled.set(false);
    log::Recorder log;
    primary.mirror.relayDirect(seek);
    EXPECT_TRUE(log.contains("[SYNC-RELAY] sent gotoSeconds(3.25) direct (live local action)"));
    ASSERT_EQ(primary.relays().size(), 1u);
    const SyncMessage::Relay relay = primary.relays()[0];
    EXPECT_EQ(relay.cmd, seek);
    EXPECT_EQ(relay.atPrimaryNs, primary.now());
    // Leaving out the wall time, lead and delay sets this shape apart from a delayed follow, which
    // also carries the present instant but adds a wall time and a delay.
    EXPECT_EQ(relay.atWallNs, std::nullopt);
    EXPECT_EQ(relay.leadMs, std::nullopt);
    EXPECT_EQ(relay.behindSec, std::nullopt);
    EXPECT_TRUE(primary.delivered.empty());

    // Once the peer stops mirroring, both direct paths must stay silent; the count of 1 below is
    // the seek sent before.
    primary.engine.setPeerMirroring(false);
    primary.mirror.relayDirect(seek);
    primary.mirror.relayGatedPlayForLocalResume();
    EXPECT_EQ(primary.relays().size(), 1u);
}

// The caller resumes its own playback, so this path only sends the play and leaves behind what the
// caller must wait for: nothing, a gate instant or a handshake number. Which one depends on the
// delay setting and the peer's build.
TEST(SyncMirrorRelay, AResumeAfterAScrubRelaysAPlayInTheShapeThePeerTakes) {
    {
        SCOPED_TRACE("delayed follow");
        RelayWorld primary(SyncRole::primary);
        primary.settings.syncBackupDelaySec.set(1);
        log::Recorder log;
        primary.mirror.relayGatedPlayForLocalResume();
        EXPECT_TRUE(log.contains("[SYNC-RELAY] sent play (scrub resume) — delayed follow"));
        EXPECT_EQ(primary.relays().at(0).behindSec, 1.0);
        // No gate is left pending, so the local resume need not wait for a Backup that runs a
        // second behind anyway.
        EXPECT_EQ(primary.mirror.pendingPlayGateNs(), 0);
    }
    {
        SCOPED_TRACE("older peer");
        RelayWorld primary(SyncRole::primary);
        primary.engine.setPeerBuild(279);
        log::Recorder log;
        primary.mirror.relayGatedPlayForLocalResume();
        EXPECT_TRUE(log.contains("[SYNC-RELAY] sent play (scrub resume), gated in 800 ms"));
        EXPECT_EQ(primary.relays().at(0).leadMs, 800.0);
        // The gate kept for the local resume is the instant that the sent lead of 800 ms points
        // to, so both sides start together.
        EXPECT_EQ(primary.mirror.pendingPlayGateNs(), primary.now() + 800 * kMs);
        EXPECT_TRUE(primary.delivered.empty());
    }
    {
        SCOPED_TRACE("handshake peer");
        RelayWorld primary(SyncRole::primary);
        primary.mirror.relayGatedPlayForLocalResume();
        // Handshake numbers start at 1 in a fresh world, and the number sent is also the one kept
        // as pending.
        EXPECT_EQ(primary.relays().at(0).handshake, 1);
        EXPECT_EQ(primary.mirror.pendingHandshake(), 1);
        // The local resume is the caller's: nothing is delivered here.
        EXPECT_TRUE(primary.delivered.empty());

        // A second resume while it is pending rides the same handshake.
        primary.advance(600ms);
        log::Recorder log;
        primary.mirror.relayGatedPlayForLocalResume();
        EXPECT_TRUE(log.contains("[SYNC-RELAY] scrub resume rides handshake #1 — no second play"));
        EXPECT_EQ(primary.relays().size(), 1u);
        // Once it has fired, the next resume starts another.
        primary.advance(100ms);
        // The handshake was still open 600 ms after it was sent and is closed at 700 ms, with
        // nothing but time having been advanced by the test.
        EXPECT_EQ(primary.mirror.pendingHandshake(), std::nullopt);
        primary.mirror.relayGatedPlayForLocalResume();
        // The second relay of this world takes the next number, so a late answer to handshake 1
        // cannot be mistaken for one to handshake 2.
        EXPECT_EQ(primary.relays().at(1).handshake, 2);
    }
}

}  // namespace
}  // namespace orvelo
