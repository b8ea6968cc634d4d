// Two machines pair over loopback by a typed address, only with the operator's answer.

#include "SyncMachine.h"
#include "log/Log.h"
#include "sync/crypto/HexText.h"

#include <gtest/gtest.h>
#include <QFile>

namespace orvelo {
namespace {

using test::SyncMachine;
using test::waitUntil;

// Pairs two machines by letting one call beginPairing and answering the question on the other. The
// connection runs over real loopback sockets, while each engine takes its time from its own
// machine's clock, which the test moves with advance. That is why results are waited for with
// waitUntil and timeouts are provoked by hand.
TEST(SyncEnginePairing, BothOperatorsSeeOneCodeAndTheAskedMachineBecomesTheBackupWhenItAccepts) {
    // Declared before the machines, so it is destroyed after them and is already there for what
    // they log from construction on.
    log::Recorder recorder;
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.enable();
    backup.enable();

    primary.engine.beginPairing(QStringLiteral("127.0.0.1"), backup.port());
    // The question and the primary's code turn up in two different engines, so one being present
    // says nothing about the other. Both are awaited before either is read.
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked() && primary.engine.pairingCode(); }));
    ASSERT_EQ(backup.presenter.questions.size(), 1u);
    EXPECT_EQ(backup.presenter.questions[0].peerName, "Stage Left");
    const QString code = backup.presenter.questions[0].code;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(primary.engine.pairingCode(), code);
    // The presenter's question and the code published by the backup's engine are two separate
    // outputs, so the second is awaited and not expected at once.
    ASSERT_TRUE(waitUntil([&] { return backup.engine.pairingCode() == code; }));
    // Nothing is paired before the answer, however long the dial has taken.
    primary.advance(std::chrono::seconds(6));
    EXPECT_FALSE(primary.store.load());
    EXPECT_FALSE(backup.store.load());
    EXPECT_EQ(primary.engine.linkState(), SyncLinkState::connecting);

    backup.presenter.answer(true);
    ASSERT_TRUE(waitUntil([&] {
        return primary.engine.linkState() == SyncLinkState::connected &&
               backup.engine.linkState() == SyncLinkState::connected;
    }));
    // Read only after both sides report connected; waiting for one side alone could leave the
    // other record unwritten.
    const auto primaryRecord = primary.store.load();
    const auto backupRecord = backup.store.load();
    ASSERT_TRUE(primaryRecord && backupRecord);
    EXPECT_EQ(primaryRecord->role, SyncRole::primary);
    EXPECT_EQ(backupRecord->role, SyncRole::backup);
    EXPECT_EQ(primaryRecord->peerName, "Stage Right");
    EXPECT_EQ(backupRecord->peerName, "Stage Left");
    EXPECT_EQ(primaryRecord->peerID, backup.store.localMachineID());
    EXPECT_EQ(backupRecord->peerID, primary.store.localMachineID());
    EXPECT_EQ(primaryRecord->secretHex, backupRecord->secretHex);
    // Measures the decoded secret: 32 bytes, which is 64 hex digits in the record.
    EXPECT_EQ(bytesFromHexString(primaryRecord->secretHex)->size(), 32);
    EXPECT_EQ(primaryRecord->roleEpoch, 1);
    EXPECT_EQ(backupRecord->roleEpoch, 1);
    // The remembered endpoint is the typed host joined to the port the backup listens on, in the
    // host:port form that parseLastEndpoint accepts.
    EXPECT_EQ(primaryRecord->lastEndpoint, QStringLiteral("127.0.0.1:%1").arg(backup.port()));
    EXPECT_EQ(primary.engine.pairing(), primaryRecord);
    EXPECT_FALSE(primary.engine.pairingCode());
    EXPECT_EQ(primary.connectedCalls, 1);
    EXPECT_EQ(backup.connectedCalls, 1);
    EXPECT_EQ(primary.pairingEstablishedCalls, 1);
    EXPECT_EQ(backup.pairingEstablishedCalls, 1);
    // SyncMachine starts its engine with the build as the text "320"; the peer sees it as a
    // number.
    EXPECT_EQ(primary.engine.peerBuild(), 320);
    EXPECT_EQ(backup.engine.peerOutputKind(), "aja");
    EXPECT_TRUE(recorder.contains("[SYNC] paired as primary with 'Stage Right'"));
    EXPECT_TRUE(recorder.contains("[SYNC] paired as backup with 'Stage Left'"));
    // The secret never reaches a log line.
    for (const std::string& line : recorder.lines())
        EXPECT_EQ(line.find(primaryRecord->secretHex.toStdString()), std::string::npos) << line;
    // The pairing file is the owner's alone.
    EXPECT_EQ(QFile::permissions(primary.store.url()) & 0x0077, QFileDevice::Permissions());
}

// Runs the same request to its two failing ends, with fresh machines each round so that no stored
// state or counter carries over.
TEST(SyncEnginePairing, ADeclinedOrUnansweredRequestLeavesBothMachinesUnpairedWithAMessage) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "declined" : "not answered");
        SyncMachine primary(QStringLiteral("Stage Left"));
        SyncMachine backup(QStringLiteral("Stage Right"));
        ASSERT_TRUE(primary.askToPair(backup));
        // A decline goes through the presenter. For the unanswered case only the backup's clock
        // moves, by 61 seconds, so it is the asked machine that ends the request and not a timeout
        // on the asking one.
        if (answered)
            backup.presenter.answer(false);
        else
            backup.advance(std::chrono::seconds(61));
        ASSERT_TRUE(waitUntil([&] {
            return primary.engine.linkState() == SyncLinkState::searching &&
                   backup.engine.linkState() == SyncLinkState::searching;
        }));
        EXPECT_FALSE(primary.store.load());
        EXPECT_FALSE(backup.store.load());
        EXPECT_FALSE(primary.engine.pairing());
        EXPECT_FALSE(backup.engine.pairing());
        EXPECT_FALSE(primary.engine.pairingCode());
        EXPECT_FALSE(backup.engine.pairingCode());
        // The asked machine knows which of the two happened, so its message differs between the
        // rounds.
        EXPECT_EQ(backup.engine.lastError(),
                  answered
                      ? QStringLiteral("Pairing with 'Stage Left' declined.")
                      : QStringLiteral("The pairing request from 'Stage Left' was not answered in time — declined."));
        // The asking machine gets one text for both rounds, which therefore names every possible
        // cause.
        EXPECT_EQ(primary.engine.lastError(),
                  "'Stage Right' did not accept the pairing (declined, not answered, or "
                  "the connection dropped). Try again.");
        // An answered question is already closed and must not be withdrawn as well; an unanswered
        // one is withdrawn exactly once.
        EXPECT_EQ(backup.presenter.withdrawals, answered ? 0 : 1);
    }
}

TEST(SyncEnginePairing, TheAskingMachineGivesUpWhenThePeerNeverAnswers) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    ASSERT_TRUE(primary.askToPair(backup));
    // Here only the primary's clock moves, so the backup's own time limit cannot be what ends the
    // request.
    primary.advance(std::chrono::seconds(66));
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::searching; }));
    EXPECT_FALSE(primary.store.load());
    // The asked machine sees the connection go: its question is withdrawn.
    ASSERT_TRUE(waitUntil([&] { return !backup.presenter.isAsked(); }));
    EXPECT_FALSE(backup.store.load());
}

// The backup has to refuse because of its stored pairing, not because its link is busy, so the
// real primary is taken offline before the third machine dials.
TEST(SyncEnginePairing, AMachineAlreadyPairedRefusesANewRequestAndKeepsItsPairing) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    const auto backupRecord = backup.store.load();

    SyncMachine intruder(QStringLiteral("Laptop"));
    intruder.enable();
    // Returns once the backup reports its link as lost; until then the old connection could still
    // hold it.
    ASSERT_TRUE(primary.goOffline(backup));
    intruder.engine.beginPairing(QStringLiteral("127.0.0.1"), backup.port());
    intruder.advance(std::chrono::seconds(6));
    ASSERT_TRUE(waitUntil([&] { return intruder.engine.linkState() == SyncLinkState::searching; }));
    // The operator of a paired machine is not even shown the question.
    EXPECT_FALSE(backup.presenter.isAsked());
    EXPECT_FALSE(intruder.store.load());
    EXPECT_EQ(backup.store.load(), backupRecord);
    EXPECT_EQ(intruder.engine.lastError(), "");
}

// Plays the unpairing from both directions: the side that leaves forgets silently, while the side
// that is told keeps enough to restore the pairing.
TEST(SyncEnginePairing, UnpairingOnEitherSideEndsItOnBothAndThePeerCanRePair) {
    for (const bool fromPrimary : {true, false}) {
        SCOPED_TRACE(fromPrimary ? "the Primary unpairs" : "the Backup unpairs");
        SyncMachine primary(QStringLiteral("Stage Left"));
        SyncMachine backup(QStringLiteral("Stage Right"));
        primary.pairWith(backup);
        SyncMachine& leaving = fromPrimary ? primary : backup;
        SyncMachine& told = fromPrimary ? backup : primary;
        // Taken before unpair, because the store is empty afterwards and this copy is what
        // lostPeer and the restored pairing are compared with.
        const auto toldRecord = told.store.load();

        leaving.engine.unpair();
        // The leaving engine's clock stands still unless it is moved, so anything unpair schedules
        // within 300 ms needs this step to run.
        leaving.advance(std::chrono::milliseconds(300));
        ASSERT_TRUE(waitUntil([&] { return !leaving.engine.pairing() && !told.engine.pairing(); }));
        EXPECT_FALSE(leaving.store.load());
        EXPECT_FALSE(told.store.load());
        EXPECT_FALSE(leaving.engine.lostNotice());
        // The notice is awaited on its own, since the pairing being gone does not prove that the
        // notice has been published.
        ASSERT_TRUE(waitUntil([&] { return told.engine.lostNotice().has_value(); }));
        EXPECT_EQ(told.engine.lostNotice(), QStringLiteral("Unpaired by ") + leaving.name);
        EXPECT_EQ(told.engine.lostPeer(), toldRecord);
        EXPECT_EQ(told.engine.linkState(), SyncLinkState::searching);
        // A lower bound: the hook must run, but running more than once is accepted.
        EXPECT_GE(told.forgetPairingCalls, 1);

        // Brings back the kept record on this machine alone, with no new code or question. Success
        // clears both the notice and the lost peer.
        told.engine.rePair();
        ASSERT_TRUE(waitUntil([&] { return told.engine.pairing() == toldRecord; }));
        EXPECT_EQ(told.store.load(), toldRecord);
        EXPECT_FALSE(told.engine.lostNotice());
        EXPECT_FALSE(told.engine.lostPeer());
    }
}

}  // namespace
}  // namespace orvelo
