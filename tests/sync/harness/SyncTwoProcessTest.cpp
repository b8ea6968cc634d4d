// Two copies of the link on one machine, each a process of its own, with no discovery
// service running: they pair by a typed address, with the asked operator's answer, survive
// the other's crash, whichever copy is the Backup, and unpair together.

#include "HarnessProcess.h"

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTemporaryDir>

namespace orvelo {
namespace {

using test::harnessEnvironment;
using test::HarnessProcess;

bool fixedPortIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, 42125);
}

QString roleOf(const HarnessProcess& harness) {
    return harness.state().value("pairing").toObject().value("role").toString();
}

class SyncTwoProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixedPortIsFree()) GTEST_SKIP() << "port 42125 is held by another program";
    }
    QTemporaryDir home;
};

TEST_F(SyncTwoProcess, TwoCopiesPairByAddressWithoutDiscoveryAndSurviveACrash) {
    auto backup = std::make_unique<HarnessProcess>("Stage Right", harnessEnvironment(home.path(), 1, {}));
    HarnessProcess primary("Stage Left", harnessEnvironment(home.path(), 2, {}));
    backup->send("enable");
    ASSERT_TRUE(backup->waitForState([](const QJsonObject& s) { return s.value("localPort").toInt() == 42125; }));
    primary.send("enable");
    // The second copy cannot have the fixed port; with no discovery service it says so, and
    // the Backup page's header warns.
    ASSERT_TRUE(primary.waitForLog("[SYNC] port 42125 taken — retrying ephemeral"));
    ASSERT_TRUE(primary.waitForState([](const QJsonObject& s) {
        return s.value("lastError").toString().startsWith("Discovery is off:") &&
               s.value("localNetworkLikelyDenied").toBool();
    }));

    primary.send("pair 127.0.0.1 42125");
    const QString code = backup->waitForQuestion();
    ASSERT_EQ(code.size(), 6);
    ASSERT_TRUE(primary.waitForState([&](const QJsonObject& s) { return s.value("pairingCode").toString() == code; }));
    backup->send("answer yes");
    ASSERT_TRUE(primary.waitForLinkState("connected"));
    ASSERT_TRUE(backup->waitForLinkState("connected"));
    EXPECT_EQ(roleOf(primary), "primary");
    EXPECT_EQ(roleOf(*backup), "backup");
    ASSERT_TRUE(primary.waitForLog("[SYNC] paired as primary with 'Stage Right'"));

    // The heartbeats carry the player's state.
    primary.send("playing on");
    ASSERT_TRUE(backup->waitForState([](const QJsonObject& s) { return s.value("peerIsPlaying").toBool(); }));

    // The Backup crashes: the Primary loses the link, keeps the pairing and finds the
    // restarted Backup where it last reached it.
    backup->kill();
    ASSERT_TRUE(primary.waitForLinkState("lost"));
    ASSERT_TRUE(primary.waitForLog("[SYNC] link lost: "));
    EXPECT_EQ(roleOf(primary), "primary");
    backup = std::make_unique<HarnessProcess>("Stage Right", harnessEnvironment(home.path(), 1, {}));
    backup->send("enable");
    ASSERT_TRUE(primary.waitForLinkState("connected", 30));
    ASSERT_TRUE(backup->waitForLinkState("connected"));
    EXPECT_EQ(roleOf(*backup), "backup");
    EXPECT_EQ(primary.state().value("pairing").toObject().value("roleEpoch").toInt(), 1);

    // Unpairing on one side ends it on both.
    primary.send("unpair");
    ASSERT_TRUE(backup->waitForState([](const QJsonObject& s) {
        return !s.contains("pairing") && s.value("lostNotice").toString() == "Unpaired by Stage Left";
    }));
    ASSERT_TRUE(primary.waitForState([](const QJsonObject& s) { return !s.contains("pairing"); }));
}

TEST_F(SyncTwoProcess, ASecondCopyAsBackupIsFoundAgainAfterACrashWithoutDiscovery) {
    HarnessProcess primary("Stage Left", harnessEnvironment(home.path(), 1, {}));
    auto backup = std::make_unique<HarnessProcess>("Stage Right", harnessEnvironment(home.path(), 2, {}));
    primary.send("enable");
    ASSERT_TRUE(primary.waitForState([](const QJsonObject& s) { return s.value("localPort").toInt() == 42125; }));
    backup->send("enable");
    ASSERT_TRUE(backup->waitForState([](const QJsonObject& s) { return s.value("localPort").toInt() != 0; }));
    const int backupPort = backup->state().value("localPort").toInt();
    ASSERT_NE(backupPort, 42125);

    primary.send(QStringLiteral("pair 127.0.0.1 %1").arg(backupPort));
    ASSERT_FALSE(backup->waitForQuestion().isEmpty());
    backup->send("answer yes");
    ASSERT_TRUE(primary.waitForLinkState("connected"));
    ASSERT_TRUE(backup->waitForLinkState("connected"));

    // The restarted Backup cannot have the fixed port either: it takes the one the Primary
    // redials, and the link comes back with the pairing both kept.
    backup->kill();
    ASSERT_TRUE(primary.waitForLinkState("lost"));
    backup = std::make_unique<HarnessProcess>("Stage Right", harnessEnvironment(home.path(), 2, {}));
    backup->send("enable");
    ASSERT_TRUE(backup->waitForState([](const QJsonObject& s) { return s.value("localPort").toInt() != 0; }));
    EXPECT_EQ(backup->state().value("localPort").toInt(), backupPort);
    ASSERT_TRUE(primary.waitForLinkState("connected", 30));
    ASSERT_TRUE(backup->waitForLinkState("connected"));
    EXPECT_EQ(roleOf(primary), "primary");
    EXPECT_EQ(roleOf(*backup), "backup");
}

TEST_F(SyncTwoProcess, ADeclinedRequestLeavesBothCopiesUnpaired) {
    HarnessProcess backup("Stage Right", harnessEnvironment(home.path(), 1, {}));
    HarnessProcess primary("Stage Left", harnessEnvironment(home.path(), 2, {}));
    backup.send("enable");
    ASSERT_TRUE(backup.waitForState([](const QJsonObject& s) { return s.value("localPort").toInt() == 42125; }));
    primary.send("enable");
    primary.send("pair 127.0.0.1 42125");
    ASSERT_FALSE(backup.waitForQuestion().isEmpty());
    backup.send("answer no");
    ASSERT_TRUE(primary.waitForState([](const QJsonObject& s) {
        return s.value("lastError").toString().contains("did not accept the pairing") &&
               s.value("linkState").toString() == "searching";
    }));
    ASSERT_TRUE(backup.waitForState(
        [](const QJsonObject& s) { return s.value("lastError").toString() == "Pairing with 'Stage Left' declined."; }));
    EXPECT_FALSE(primary.state().contains("pairing"));
    EXPECT_FALSE(backup.state().contains("pairing"));
}

}  // namespace
}  // namespace orvelo
