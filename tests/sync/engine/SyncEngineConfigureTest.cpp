// Switching the link on and off, what it advertises, whom it finds and whom it dials, and a
// pairing file it cannot read.

#include "SyncMachine.h"
#include "log/Log.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::SyncMachine;
using test::waitUntil;
using Txt = std::vector<std::pair<QString, QString>>;

// The discovery log serves as a counter of starts: a link that was never on must not begin
// browsing when switched off, and enabling twice with equal settings must leave one advertisement
// and one browse start, not a restart.
TEST(SyncEngineConfigure, TheSameConfigurationTwiceDoesNothingAndOffKeepsTheNoticeButNotTheLostPeer) {
    SyncMachine machine(QStringLiteral("Stage Right"));
    machine.engine.configure(false, {});
    test::settle();
    EXPECT_EQ(machine.discovery->browseStarts, 0);
    EXPECT_EQ(machine.engine.linkState(), SyncLinkState::disabled);

    machine.enable();
    machine.engine.configure(true, {});
    test::settle();
    EXPECT_EQ(machine.discovery->advertisedTxt.size(), 1u);
    EXPECT_EQ(machine.discovery->browseStarts, 1);
    EXPECT_EQ(machine.engine.linkState(), SyncLinkState::searching);

    // A peer's unpair leaves a notice and the lost record; turning off drops only the record.
    SyncMachine primary(QStringLiteral("Stage Left"));
    primary.enable();
    primary.pairWith(machine);
    primary.engine.unpair();
    primary.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return machine.engine.lostPeer().has_value(); }));
    // The notice is for the operator and outlives the link, while the lost record goes with it.
    // Both are checked after the state has reached disabled, and a local port of 0 then shows that
    // the listener is closed.
    machine.engine.configure(false, {});
    ASSERT_TRUE(waitUntil([&] { return machine.engine.linkState() == SyncLinkState::disabled; }));
    EXPECT_FALSE(machine.engine.lostPeer());
    EXPECT_EQ(machine.engine.lostNotice(), "Unpaired by Stage Left");
    EXPECT_EQ(machine.engine.localPort(), 0);
}

TEST(SyncEngineConfigure, TheAdvertisementNamesThisMachineItsBuildAndItsRole) {
    SyncMachine machine(QStringLiteral("Stage Right"));
    machine.enable();
    ASSERT_EQ(machine.discovery->advertisedTxt.size(), 1u);
    EXPECT_EQ(machine.discovery->advertisedName, "Stage Right");
    EXPECT_EQ(machine.discovery->advertisedPort, machine.port());
    // Compared as a whole list, so the order of the entries counts as well as their content; the
    // role check further down relies on the role being the fifth.
    EXPECT_EQ(machine.discovery->advertisedTxt[0], (Txt{{"name", "Stage Right"},
                                                        {"build", "320"},
                                                        {"proto", "1"},
                                                        {"id", machine.store.localMachineID()},
                                                        {"role", "unpaired"}}));
    SyncMachine primary(QStringLiteral("Stage Left"));
    primary.enable();
    primary.pairWith(machine);
    // The role is told from the next start of the listener.
    EXPECT_EQ(machine.discovery->advertisedTxt.size(), 1u);
    // Pairing alone added no advertisement, so the link is switched off and on to start the
    // listener again. The newest entry is the one that must carry the backup role.
    machine.engine.configure(false, {});
    machine.enable();
    EXPECT_EQ(machine.discovery->advertisedTxt.back()[4], (std::pair<QString, QString>{"role", "backup"}));
}

TEST(SyncEngineConfigure, APairedBackupOnlyListensWhileAnUnpairedMachineListsWhatItFinds) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    backup.engine.configure(false, {});
    // Reset by hand, so that a true value after the 20 s below could come only from this new start
    // and not from browsing done before the pairing.
    backup.discovery->browsing = false;
    backup.enable();
    backup.advance(20s);
    EXPECT_FALSE(backup.discovery->browsing);

    SyncMachine spare(QStringLiteral("Spare"));
    spare.enable();
    EXPECT_TRUE(spare.discovery->browsing);
    // Three results make two candidates: the one carrying this machine's own id is dropped. They
    // are announced with Bravo before Alpha and expected the other way round, so the list is
    // ordered by name and not by arrival.
    spare.discovery->announce({
        test::browseResult("b", 1, Txt{{"name", "Bravo"}, {"id", "B"}}),
        test::browseResult("own", 2, Txt{{"name", "Spare"}, {"id", spare.store.localMachineID()}}),
        test::browseResult("a", 3, Txt{{"name", "Alpha"}, {"id", "A"}, {"build", "318"}}),
    });
    ASSERT_TRUE(waitUntil([&] { return spare.engine.candidates().size() == 2; }));
    EXPECT_EQ(spare.engine.candidates()[0].name, "Alpha");
    EXPECT_EQ(spare.engine.candidates()[0].build, "318");
    EXPECT_EQ(spare.engine.candidates()[1].name, "Bravo");
    // An unpaired machine dials nobody by itself.
    EXPECT_EQ(spare.engine.linkState(), SyncLinkState::searching);
}

TEST(SyncEngineConfigure, APrimaryDialsTheResultWithItsPeersIdBeforeOneWithItsName) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.pairWith(backup);
    ASSERT_TRUE(primary.goOffline(backup));
    // Nothing to dial but what discovery finds.
    SyncPairing record = *primary.store.load();
    record.lastEndpoint.reset();
    // Saved before the link is enabled again. With its last endpoint still in the record, the
    // Primary could reach the Backup at the old address and the test would pass without discovery
    // having chosen anything.
    primary.store.save(record);
    primary.enable();
    EXPECT_EQ(primary.engine.linkState(), SyncLinkState::searching);

    // A real listener, so that a wrong dial would succeed and show up as a pending connection
    // instead of failing unnoticed.
    QTcpServer impostor;
    impostor.listen(QHostAddress::LocalHost, 0);
    // The right machine comes last and under another name. Taking the first result or matching by
    // name would reach the impostor, and the second entry has the peer's name but this machine's
    // own id. Only the paired Backup's id leads to the connection expected below.
    primary.discovery->announce({
        test::browseResult("impostor", impostor.serverPort(), Txt{{"name", "Stage Right"}, {"id", "SOMEONE"}}),
        test::browseResult("own", primary.port(), Txt{{"name", "Stage Right"}, {"id", primary.store.localMachineID()}}),
        test::browseResult("renamed", backup.port(), Txt{{"name", "Renamed"}, {"id", backup.store.localMachineID()}}),
    });
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::connected; }));
    EXPECT_FALSE(impostor.hasPendingConnections());
}

TEST(SyncEngineConfigure, PairingWithAListedCandidateDialsItAndAVanishedOneSaysSo) {
    SyncMachine primary(QStringLiteral("Stage Left"));
    SyncMachine backup(QStringLiteral("Stage Right"));
    primary.enable();
    backup.enable();
    primary.discovery->announce(
        {test::browseResult("Stage Right", backup.port(), Txt{{"name", "Stage Right"}, {"id", "B"}})});
    ASSERT_TRUE(waitUntil([&] { return primary.engine.candidates().size() == 1; }));
    // A copy, as an operator's click would hold it, which outlives the list it came from. Pairing
    // looks the candidate up among the current results: it fails while the service is gone, and
    // the same copy works once the service is listed again.
    SyncPeerCandidate candidate = primary.engine.candidates()[0];

    primary.discovery->announce({});
    primary.engine.beginPairing(candidate);
    ASSERT_TRUE(waitUntil([&] { return !primary.engine.lastError().isEmpty(); }));
    EXPECT_EQ(primary.engine.lastError(), "Peer disappeared — refresh and try again.");

    primary.discovery->announce(
        {test::browseResult("Stage Right", backup.port(), Txt{{"name", "Stage Right"}, {"id", "B"}})});
    primary.engine.beginPairing(candidate);
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked(); }));
    backup.presenter.answer(true);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::connected; }));
    // The side that begins the pairing becomes the Primary; the one that is asked and accepts
    // becomes the Backup.
    EXPECT_TRUE(primary.engine.isPairedPrimary());
}

// Both machines are given one port number, and the order of enabling decides who gets it. The
// second must end on a port that is neither the fixed one nor 0, since 0 would mean that it does
// not listen at all.
TEST(SyncEngineConfigure, ASecondCopyOnTheFixedPortTakesAFreeOneAndSaysWhy) {
    log::Recorder recorder;
    const quint16 fixed = test::freeTcpPort();
    SyncMachine first(QStringLiteral("Stage Left"), fixed);
    SyncMachine second(QStringLiteral("Stage Left (2)"), fixed);
    first.enable();
    second.enable();
    EXPECT_EQ(first.port(), fixed);
    EXPECT_NE(second.port(), fixed);
    EXPECT_NE(second.port(), 0);
    EXPECT_TRUE(
        recorder.contains(QStringLiteral("[SYNC] port %1 taken — retrying ephemeral").arg(fixed).toStdString()));
    // Each still pairs with the other by its address.
    first.pairWith(second);
    EXPECT_TRUE(first.engine.isPairedPrimary());
}

TEST(SyncEngineConfigure, ASecondCopyComesBackOnItsPreviousPortWhileThatIsFree) {
    struct Case {
        const char* name;
        bool previousTaken;
    };
    for (const Case c : {Case{"previous port free", false}, Case{"previous port taken by another program", true}}) {
        SCOPED_TRACE(c.name);
        const quint16 fixed = test::freeTcpPort();
        SyncMachine first(QStringLiteral("Stage Left"), fixed);
        SyncMachine second(QStringLiteral("Stage Left (2)"), fixed);
        // The first copy has to be up before the second and stays up throughout, so the fixed port
        // is taken at both starts of the second copy and its free port is the one to come back to.
        first.enable();
        second.enable();
        const quint16 previous = second.port();
        ASSERT_NE(previous, fixed);

        second.engine.configure(false, {});
        // The old listener must have let go of the port first, or the other program could not take
        // it below.
        ASSERT_TRUE(test::waitUntil([&] { return second.port() == 0; }));
        // Declared outside the condition so that it keeps the port until the end of the round,
        // through the second copy's new start.
        QTcpServer otherProgram;
        if (c.previousTaken) {
            ASSERT_TRUE(otherProgram.listen(QHostAddress::AnyIPv4, previous));
        }
        log::Recorder recorder;
        second.enable();
        const std::string takenLine =
            QStringLiteral(
                "[SYNC] port %1, which this copy had before, is taken too — a paired Primary finds "
                "the new one only by discovery or a new pairing")
                .arg(previous)
                .toStdString();
        // Checked both ways: the line must appear when the previous port is taken and must be
        // absent when the copy gets it back.
        EXPECT_EQ(recorder.contains(takenLine), c.previousTaken);
        if (c.previousTaken) {
            EXPECT_NE(second.port(), previous);
            EXPECT_NE(second.port(), fixed);
        } else {
            EXPECT_EQ(second.port(), previous);
        }
    }
}

// An interface name that does not exist is no reason to stay off: that machine listens on all
// addresses and can still be paired with over the loopback.
TEST(SyncEngineConfigure, APinnedInterfaceBindsTheListenerThereAndAnUnknownOneLeavesItOnAll) {
    SyncMachine pinned(QStringLiteral("Pinned"));
    pinned.enable(QStringLiteral("lo"));
    SyncMachine unknown(QStringLiteral("Anywhere"));
    unknown.enable(QStringLiteral("nosuch0"));
    pinned.pairWith(unknown);
    EXPECT_TRUE(pinned.engine.isPairedPrimary());

    // Pinned to the loopback, the listener cannot be reached on another address.
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
        if (candidate.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            QTcpSocket probe;
            probe.connectToHost(entry.ip(), pinned.port());
            EXPECT_FALSE(probe.waitForConnected(2000)) << entry.ip().toString().toStdString();
        }
    }
}

TEST(SyncEngineConfigure, TheInterfaceListHasEveryUpNonLoopbackIPv4InterfaceOnce) {
    // The system's own tool gives the expected list, independently of the engine's code, so the
    // test needs that command to be installed.
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"),
                                    QStringLiteral("show"), QStringLiteral("up")});
    ASSERT_TRUE(ip.waitForFinished(10000));
    QStringList expected;
    for (const QString& line : QString::fromUtf8(ip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(u' ');
        // With -o each address has a line of its own, with the interface name as the second field.
        // A name such as veth1@if5 is cut to veth1, and an interface with two addresses is kept
        // once by the check below.
        const QString name = fields.value(1).section(u'@', 0, 0);
        if (name == QStringLiteral("lo") || expected.contains(name)) continue;
        expected << name;
    }
    QStringList listed;
    for (const SyncEngine::Interface& entry : SyncEngine::availableInterfaces()) {
        listed << entry.name;
        EXPECT_FALSE(QHostAddress(entry.ip).isNull()) << entry.ip.toStdString();
    }
    // Compares the order too: the engine has to list the interfaces in the order in which the tool
    // prints them.
    EXPECT_EQ(listed, expected);
    EXPECT_GE(SyncEngine::localBuildNumber(), 317);
}

TEST(SyncEngineConfigure, AnUnreadablePairingFileIsSaidOnceAndKeptUntilTheOperatorAgreesToReplaceIt) {
    log::Recorder log;
    SyncMachine backup(QStringLiteral("Stage Right"));
    // JSON that breaks off after a key, as a half-written file would, so it cannot be parsed
    // although its first fields look like a pairing.
    const QByteArray garbled = R"({"peerName":"Stage Left","role":"backup","secretHex":)";
    {
        // The block closes the file, which writes out its content before the engine is enabled and
        // reads it.
        QFile file(backup.store.url());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbled);
    }
    // Reads the file afresh at each call. If it is gone or cannot be opened the result is empty,
    // which differs from the garbled bytes and so fails the comparisons below.
    const auto fileContent = [&] {
        QFile file(backup.store.url());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    backup.enable();
    ASSERT_TRUE(waitUntil([&] { return backup.engine.pairingFileProblem().has_value(); }));
    EXPECT_TRUE(backup.engine.pairingFileProblem()->startsWith("not a pairing record: "));
    EXPECT_FALSE(backup.engine.pairing());
    // Said once, however often the link starts again.
    backup.engine.configure(false, {});
    backup.enable();
    const auto said = [&] {
        const auto lines = log.linesTagged("[SYNC]");
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("the pairing file cannot be read: not a pairing record: ") != std::string::npos;
        });
    };
    EXPECT_EQ(said(), 1);

    // An unpair with nothing paired, and a pairing begun without the operator's word, leave it alone.
    backup.engine.unpair();
    backup.advance(300ms);
    // The expected error is about the pairing file and not about a failed connection: the file has
    // to be dealt with before this machine may begin a pairing.
    backup.engine.beginPairing(QStringLiteral("127.0.0.1"), 9);
    ASSERT_TRUE(waitUntil([&] { return !backup.engine.lastError().isEmpty(); }));
    EXPECT_EQ(backup.engine.lastError(),
              "This machine's pairing file cannot be read. Agree to replace it on the Backup page, then pair again.");
    EXPECT_EQ(fileContent(), garbled);

    // Asked by another machine, the operator's accept is the word: the question says so.
    SyncMachine primary(QStringLiteral("Stage Left"));
    ASSERT_TRUE(primary.askToPair(backup));
    EXPECT_TRUE(backup.presenter.questions.back().replacesUnreadablePairing);
    // Being asked changes nothing on disk yet; the old bytes stay until the operator has accepted.
    EXPECT_EQ(fileContent(), garbled);
    ASSERT_TRUE(backup.presenter.answer(true));
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::connected; }));
    // After the accept, the file can be read again and holds the same pairing as the engine. The
    // reported problem then clears, and no second log line was written on the way.
    EXPECT_EQ(backup.store.load(), backup.engine.pairing());
    ASSERT_TRUE(waitUntil([&] { return !backup.engine.pairingFileProblem(); }));
    EXPECT_EQ(said(), 1);
}

}  // namespace
}  // namespace orvelo
