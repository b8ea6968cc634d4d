// Two machines on one network, each in a namespace of its own with its own system bus and
// Avahi daemon: they find each other by discovery, pair with the asked operator's answer,
// lose the link when the cable is pulled and come back by themselves, still paired.

#include "HarnessProcess.h"
#include "SpawnedProcess.h"
#include "TwoHostNetwork.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTemporaryDir>

namespace orvelo {
namespace {

using test::HarnessProcess;
using test::TwoHostNetwork;
using Host = TwoHostNetwork::Host;

QStringList commandOn(const TwoHostNetwork& network, Host host) {
    QStringList words;
    for (const std::string& word : network.commandOn(host)) words << QString::fromStdString(word);
    return words;
}

bool lists(const QJsonObject& state, const QString& name) {
    for (const QJsonValue& candidate : state.value("candidates").toArray())
        if (candidate.toObject().value("name").toString() == name) return true;
    return false;
}

TEST(SyncTwoHosts, FindPairLoseAndRegainTheLinkOverTheNetwork) {
    if (const std::string reason = TwoHostNetwork::unavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    TwoHostNetwork network;
    ASSERT_TRUE(network.isRunning()) << network.failure();
    QTemporaryDir homeA, homeB;
    HarnessProcess left("Stage Left", test::harnessEnvironment(homeA.path(), 1, {}), commandOn(network, Host::a));
    HarnessProcess right("Stage Right", test::harnessEnvironment(homeB.path(), 1, {}), commandOn(network, Host::b));
    left.send("enable");
    right.send("enable");

    // Each finds the other through its own daemon, under the advertised name and build.
    ASSERT_TRUE(left.waitForState([](const QJsonObject& s) { return lists(s, "Stage Right"); }));
    ASSERT_TRUE(right.waitForState([](const QJsonObject& s) { return lists(s, "Stage Left"); }));
    std::vector<std::string> browse = network.commandOn(Host::a);
    browse.insert(browse.end(), {"avahi-browse", "-rtp", "_orvelo-sync._tcp"});
    const std::string browsed = test::runCommand(browse).output;
    // The tool resolves the host to whichever address family answers first; the port is ours.
    EXPECT_NE(browsed.find("Stage\\032Right;_orvelo-sync._tcp;local;"), std::string::npos) << browsed;
    EXPECT_NE(browsed.find(";42125;"), std::string::npos) << browsed;
    for (const char* entry : {"\"name=Stage Right\"", "\"build=320\"", "\"proto=1\"", "\"role=unpaired\"", "\"id="})
        EXPECT_NE(browsed.find(entry), std::string::npos) << entry << " in " << browsed;

    left.send("pair-candidate Stage Right");
    ASSERT_FALSE(right.waitForQuestion().isEmpty());
    right.send("answer yes");
    ASSERT_TRUE(left.waitForLinkState("connected"));
    ASSERT_TRUE(right.waitForLinkState("connected"));
    EXPECT_EQ(left.state().value("pairing").toObject().value("role").toString(), "primary");
    left.send("playing on");
    ASSERT_TRUE(right.waitForState([](const QJsonObject& s) { return s.value("peerIsPlaying").toBool(); }));

    // The cable is pulled: heartbeats stop on both sides, the pairing stays.
    network.cut();
    ASSERT_TRUE(left.waitForLog("[SYNC] link lost: heartbeats stopped"));
    ASSERT_TRUE(right.waitForLog("[SYNC] link lost: heartbeats stopped"));
    EXPECT_TRUE(left.state().contains("pairing"));
    EXPECT_TRUE(right.state().contains("pairing"));

    // And back: the Primary's redials find the Backup again.
    network.restore();
    ASSERT_TRUE(left.waitForLinkState("connected", 40));
    ASSERT_TRUE(right.waitForLinkState("connected", 10));
    EXPECT_EQ(right.state().value("pairing").toObject().value("role").toString(), "backup");

    // The Backup's operator unpairs: both machines are unpaired.
    right.send("unpair");
    ASSERT_TRUE(left.waitForState([](const QJsonObject& s) {
        return !s.contains("pairing") && s.value("lostNotice").toString() == "Unpaired by Stage Right";
    }));
}

}  // namespace
}  // namespace orvelo
