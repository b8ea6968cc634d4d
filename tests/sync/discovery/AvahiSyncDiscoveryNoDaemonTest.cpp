// Discovery where no Avahi daemon runs yet: it says so, and uses one that starts later.

#include "AvahiOnLoopback.h"
#include "DiscoveryRecorder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace orvelo::test {
namespace {

const QString kNoDaemon = "no Avahi daemon is running on this computer";

// Points the Avahi client at a system bus that does not exist (yet) while it lives.
class NoSystemBus {
public:
    explicit NoSystemBus(const QString& socketPath) {
        if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) previous_ = previous;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socketPath).toUtf8().constData(), 1);
    }
    ~NoSystemBus() {
        if (previous_)
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_->c_str(), 1);
        else
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

private:
    std::optional<std::string> previous_;
};

TEST(AvahiSyncDiscoveryWithoutDaemon, WaitsSayingWhyThenUsesADaemonThatStartsLater) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NoSystemBus noBus(folder.filePath("system_bus_socket"));
    DiscoveryRecorder advertiser;
    DiscoveryRecorder browser;
    advertiser.discovery.advertise("Test Mac", 42125, {{"name", "Test Mac"}}, "");
    browser.discovery.startBrowsing("");

    ASSERT_TRUE(browser.waitFor([&] { return !browser.browserStates.empty() && !advertiser.advertiseFailures.empty(); }));
    EXPECT_EQ(browser.browserStates.front(), std::make_pair(SyncDiscovery::BrowserState::waiting, kNoDaemon));
    EXPECT_TRUE(advertiser.advertiseFailures.front().startsWith(kNoDaemon));
    EXPECT_TRUE(browser.discovery.isBrowsing());

    if (const std::string reason = AvahiOnLoopback::unavailableReason(); !reason.empty())
        GTEST_SKIP() << "no daemon can be started afterwards: " << reason;
    AvahiOnLoopback avahi(folder.path().toStdString());
    ASSERT_TRUE(avahi.isRunning()) << avahi.failure();

    // The client looks for the bus again by itself; the advertisement registers without
    // being asked again.
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    EXPECT_EQ(browser.browserStates.back(), std::make_pair(SyncDiscovery::BrowserState::ready, QString()));
    EXPECT_EQ(browser.browserStates.size(), 2u);  // waiting once, however often it looked
    EXPECT_EQ(advertiser.advertiseFailures.size(), 1u);
}

TEST(AvahiSyncDiscoveryWithoutDaemon, StopsAndEndsCleanlyWhileWaiting) {
    QTemporaryDir folder;
    NoSystemBus noBus(folder.filePath("system_bus_socket"));
    DiscoveryRecorder recorder;
    recorder.discovery.startBrowsing("");
    recorder.discovery.advertise("Test Mac", 42125, {}, "");
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.browserStates.empty(); }));
    recorder.discovery.stopBrowsing();
    recorder.discovery.stopAdvertising();
    EXPECT_FALSE(recorder.discovery.isBrowsing());
    const auto statesBefore = recorder.browserStates.size();
    QTest::qWait(1500);  // longer than the client's look for the bus again
    EXPECT_EQ(recorder.browserStates.size(), statesBefore);
}

}  // namespace
}  // namespace orvelo::test
