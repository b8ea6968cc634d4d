// Discovery where no Avahi daemon runs yet: it says so, and uses one that starts later.

#include "AvahiOnLoopback.h"
#include "DiscoveryRecorder.h"
#include "TestSystemBus.h"

#include <gtest/gtest.h>

#include <memory>

#include <QTest>

namespace orvelo::test {
namespace {

// The browser's state description must equal this text; the advertiser's failure need only begin
// with it.
const QString kNoDaemon = "no Avahi daemon is running on this computer";

TEST(AvahiSyncDiscoveryWithoutDaemon, WaitsSayingWhyThenUsesADaemonThatStartsLater) {
    testSystemBus::unlink();
    DiscoveryRecorder advertiser;
    DiscoveryRecorder browser;
    advertiser.discovery.advertise("Test Mac", 42125, {{"name", "Test Mac"}}, "");
    browser.discovery.startBrowsing("");

    // The two objects report independently, so the wait covers both; the front() calls below need
    // both lists filled.
    ASSERT_TRUE(
        browser.waitFor([&] { return !browser.browserStates.empty() && !advertiser.advertiseFailures.empty(); }));
    EXPECT_EQ(browser.browserStates.front(), std::make_pair(SyncDiscovery::BrowserState::waiting, kNoDaemon));
    EXPECT_TRUE(advertiser.advertiseFailures.front().startsWith(kNoDaemon));
    // Browsing means requested, not connected: it stays true while there is no daemon.
    EXPECT_TRUE(browser.discovery.isBrowsing());

    // Checked here rather than at the start, so the part without a daemon is still tested on a
    // machine that cannot run one.
    if (const std::string reason = AvahiOnLoopback::unavailableReason(); !reason.empty())
        GTEST_SKIP() << "no daemon can be started afterwards: " << reason;
    AvahiOnLoopback avahi;
    ASSERT_TRUE(avahi.isRunning()) << avahi.failure();

    // The client looks for the bus again by itself; the advertisement registers without
    // being asked again.
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    EXPECT_EQ(browser.browserStates.back(), std::make_pair(SyncDiscovery::BrowserState::ready, QString()));
    EXPECT_EQ(browser.browserStates.size(), 2u);  // waiting once, however often it looked
    // Still the failure from the start: the later attempts without a daemon add none.
    EXPECT_EQ(advertiser.advertiseFailures.size(), 1u);
}

TEST(AvahiSyncDiscoveryWithoutDaemon, ADaemonThatGoesTakesItsResultsAndTheNextOneBringsThemBack) {
    if (const std::string reason = AvahiOnLoopback::unavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    auto avahi = std::make_unique<AvahiOnLoopback>();
    ASSERT_TRUE(avahi->isRunning()) << avahi->failure();
    DiscoveryRecorder advertiser;
    DiscoveryRecorder browser;
    advertiser.discovery.advertise("Test Mac", 42125, {{"name", "Test Mac"}}, "");
    browser.discovery.startBrowsing("");
    ASSERT_TRUE(browser.waitForResult("Test Mac"));

    avahi.reset();
    // This must be seen before a new daemon starts, or the last wait for "Test Mac" would be met
    // by the old result.
    ASSERT_TRUE(browser.waitForNoResult("Test Mac"));
    ASSERT_TRUE(
        browser.waitFor([&] { return browser.browserStates.back().first == SyncDiscovery::BrowserState::waiting; }));
    EXPECT_EQ(browser.browserStates.back().second, kNoDaemon);
    // The advertiser must report the loss too, although its service had already been registered
    // and found.
    EXPECT_TRUE(advertiser.waitFor([&] { return !advertiser.advertiseFailures.empty(); }));

    avahi = std::make_unique<AvahiOnLoopback>();
    ASSERT_TRUE(avahi->isRunning()) << avahi->failure();
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    EXPECT_EQ(browser.browserStates.back(), std::make_pair(SyncDiscovery::BrowserState::ready, QString()));
}

TEST(AvahiSyncDiscoveryWithoutDaemon, StopsAndEndsCleanlyWhileWaiting) {
    testSystemBus::unlink();
    DiscoveryRecorder recorder;
    recorder.discovery.startBrowsing("");
    recorder.discovery.advertise("Test Mac", 42125, {}, "");
    // Waits for the first state, so the stops below come while the client is already waiting for a
    // bus, not before it has tried.
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.browserStates.empty(); }));
    recorder.discovery.stopBrowsing();
    recorder.discovery.stopAdvertising();
    EXPECT_FALSE(recorder.discovery.isBrowsing());
    // Counted after the stop with no event loop in between, so a state reported during the wait
    // below shows as a larger size.
    const auto statesBefore = recorder.browserStates.size();
    QTest::qWait(1500);  // longer than the client's look for the bus again
    EXPECT_EQ(recorder.browserStates.size(), statesBefore);
}

}  // namespace
}  // namespace orvelo::test
