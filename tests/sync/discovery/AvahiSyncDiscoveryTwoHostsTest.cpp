// Discovery between two hosts on one link: Avahi's own publisher on host A, this
// discovery browsing through host B's daemon.

#include "DiscoveryRecorder.h"
#include "SpawnedProcess.h"
#include "TwoHostNetwork.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace orvelo::test {
namespace {

using Host = TwoHostNetwork::Host;

// How long host B may take to notice that host A's end of the link went down.
constexpr int kOutageNoticeMs = 10'000;

TEST(AvahiSyncDiscoveryBetweenTwoHosts, FindsThePeerAtItsAddressAndLosesItWhenTheLinkIsCut) {
    if (const std::string reason = TwoHostNetwork::unavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    TwoHostNetwork network;
    ASSERT_TRUE(network.isRunning()) << network.failure();

    QTemporaryDir logs;
    std::vector<std::string> publish = network.commandOn(Host::a);
    publish.insert(publish.end(), {"avahi-publish", "-s", "Peer Mac", "_orvelo-sync._tcp", "42125", "name=Peer Mac",
                                   "build=170", "proto=1", "id=peer", "role=primary"});
    SpawnedProcess publisher;
    ASSERT_TRUE(publisher.start(publish, {}, logs.filePath("publish.log").toStdString()));

    // The browsing side talks to host B's daemon over its bus; the daemon does the network.
    network.useBusOf(Host::b);
    DiscoveryRecorder browser;
    browser.discovery.startBrowsing("");
    ASSERT_TRUE(browser.waitForResult("Peer Mac"));
    const SyncBrowseResult found = *browser.resultNamed("Peer Mac");
    EXPECT_EQ(found.host, QString::fromStdString(TwoHostNetwork::address(Host::a)));
    EXPECT_EQ(found.port, 42125);
    EXPECT_EQ(found.txtValue("role"), "primary");

    network.cut();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.resultNamed("Peer Mac"); }, kOutageNoticeMs));

    network.restore();
    EXPECT_TRUE(browser.waitForResult("Peer Mac"));
}

}  // namespace
}  // namespace orvelo::test
