// Advertising and browsing through a real Avahi daemon on a loopback of the test's own,
// checked against each other and against Avahi's own tools.

#include "AvahiOnLoopback.h"
#include "DiscoveryRecorder.h"
#include "SpawnedProcess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace orvelo::test {
namespace {

using Txt = std::vector<std::pair<QString, QString>>;

// The same-name test also advertises kPort + 1, so the port tells its two results apart.
constexpr quint16 kPort = 42125;

// The order matters: the browse result is compared with this list as a whole, so a record that
// comes back with the same pairs in another order fails.
const Txt kEngineTxt = {{"name", "Test Mac"},
                        {"build", "163"},
                        {"proto", "1"},
                        {"id", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
                        {"role", "unpaired"}};

class AvahiSyncDiscoveryOnLoopback : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps gtest from running the test body, so the bodies take a
    // running daemon for granted.
    void SetUp() override {
        if (const std::string reason = AvahiOnLoopback::unavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
        avahi_ = std::make_unique<AvahiOnLoopback>();
        ASSERT_TRUE(avahi_->isRunning()) << avahi_->failure();
    }

    // gtest makes a new fixture for each test, so no advertisement carries over to the next one.
    // As a fixture member it also outlives the recorders local to a test body, which therefore end
    // while their daemon still runs.
    std::unique_ptr<AvahiOnLoopback> avahi_;
};

TEST_F(AvahiSyncDiscoveryOnLoopback, FindsTheAdvertisementWithItsAddressPortAndTxtUntilItStops) {
    DiscoveryRecorder advertiser;
    DiscoveryRecorder browser;
    advertiser.discovery.advertise("Test Mac", kPort, kEngineTxt, "");
    browser.discovery.startBrowsing("");
    ASSERT_TRUE(browser.waitForResult("Test Mac"));

    const SyncBrowseResult found = *browser.resultNamed("Test Mac");
    EXPECT_EQ(found.endpointDescription, "Test Mac@lo");
    EXPECT_EQ(found.host, "127.0.0.1");
    EXPECT_EQ(found.port, kPort);
    EXPECT_EQ(found.txt, kEngineTxt);
    EXPECT_EQ(found.txtValue("role"), "unpaired");
    ASSERT_FALSE(browser.browserStates.empty());
    EXPECT_EQ(browser.browserStates.back(), std::make_pair(SyncDiscovery::BrowserState::ready, QString()));
    EXPECT_TRUE(advertiser.advertiseFailures.empty());

    // Avahi's own browser sees the same service and record.
    const CommandResult listed = runCommand({"avahi-browse", "-rtp", "_orvelo-sync._tcp"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // A line starting with = is a resolved service. In this output a space in the name is written
    // as a backslash and its decimal code 032, hence the doubled backslash in the literal.
    EXPECT_NE(listed.output.find("=;lo;IPv4;Test\\032Mac;_orvelo-sync._tcp;local;"), std::string::npos)
        << listed.output;
    for (const auto& [key, value] : kEngineTxt)
        EXPECT_NE(listed.output.find("\"" + (key + "=" + value).toStdString() + "\""), std::string::npos)
            << key.toStdString() << " missing from " << listed.output;

    advertiser.discovery.stopAdvertising();
    EXPECT_TRUE(browser.waitForNoResult("Test Mac"));
}

// The first advertisement must be seen before the second starts, or it would be open which of the
// two keeps the plain name and which becomes "Test Mac #2".
TEST_F(AvahiSyncDiscoveryOnLoopback, ASecondAdvertisementOfTheSameNameTakesAnAlternativeAndBothAreFound) {
    DiscoveryRecorder first;
    DiscoveryRecorder second;
    DiscoveryRecorder browser;
    browser.discovery.startBrowsing("");
    first.discovery.advertise("Test Mac", kPort, kEngineTxt, "");
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    second.discovery.advertise("Test Mac", kPort + 1, kEngineTxt, "");
    ASSERT_TRUE(browser.waitForResult("Test Mac #2"));

    EXPECT_EQ(browser.resultNamed("Test Mac")->port, kPort);
    EXPECT_EQ(browser.resultNamed("Test Mac #2")->port, kPort + 1);
    EXPECT_TRUE(first.advertiseFailures.empty());
    EXPECT_TRUE(second.advertiseFailures.empty());
}

TEST_F(AvahiSyncDiscoveryOnLoopback, ReadsTxtRecordsAsAnotherPublisherWroteThem) {
    struct Case {
        const char* what;
        std::vector<std::string> entries;  // as avahi-publish writes them, in this order
        // Compared as an optional, so a service without a record must give std::nullopt; an empty
        // list would not match.
        std::optional<Txt> expected;
    };
    const Case cases[] = {
        {"entries in record order", {"z=1", "a=2", "m=3"}, Txt{{"z", "1"}, {"a", "2"}, {"m", "3"}}},
        {"a key without a value", {"name=Peer", "flag"}, Txt{{"name", "Peer"}, {"flag", ""}}},
        {"an empty value", {"build="}, Txt{{"build", ""}}},
        {"an equals sign in the value", {"id=a=b"}, Txt{{"id", "a=b"}}},
        {"UTF-8 text", {"name=Régie Nord"}, Txt{{"name", "Régie Nord"}}},
        {"no record", {}, std::nullopt},
    };
    // One publisher per case, all at once, each under a name of its own.
    QTemporaryDir logs;
    // avahi-publish withdraws its service when it exits, so the processes are kept until the
    // results are checked. Declared after logs, they are destroyed before the directory with their
    // output is removed.
    std::vector<std::unique_ptr<SpawnedProcess>> publishers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index links a result to its case: case 0 is "Publisher 0" on port 42200, case 5 is
        // "Publisher 5" on 42205. Distinct names also keep Avahi from renaming one.
        std::vector<std::string> command = {"avahi-publish", "-s", "Publisher " + std::to_string(i),
                                            "_orvelo-sync._tcp", std::to_string(42200 + i)};
        command.insert(command.end(), cases[i].entries.begin(), cases[i].entries.end());
        publishers.push_back(std::make_unique<SpawnedProcess>());
        ASSERT_TRUE(publishers.back()->start(command, {}, logs.filePath(QString::number(i)).toStdString()));
    }
    DiscoveryRecorder browser;
    browser.discovery.startBrowsing("");
    ASSERT_TRUE(browser.waitFor([&] { return browser.results.size() == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto found = browser.resultNamed(QString("Publisher %1").arg(i));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->txt, cases[i].expected);
    }
}

// Both sides are given the unknown name, and the result must be the same as with the empty name
// used by the other tests: found on loopback, with no failure reported.
TEST_F(AvahiSyncDiscoveryOnLoopback, AnInterfaceThisMachineLacksLeavesDiscoveryUnpinned) {
    DiscoveryRecorder advertiser;
    DiscoveryRecorder browser;
    advertiser.discovery.advertise("Test Mac", kPort, kEngineTxt, "nosuch0");
    browser.discovery.startBrowsing("nosuch0");
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    EXPECT_EQ(browser.resultNamed("Test Mac")->host, "127.0.0.1");
    EXPECT_TRUE(advertiser.advertiseFailures.empty());
}

TEST_F(AvahiSyncDiscoveryOnLoopback, AnAdvertisementThatCannotBeRegisteredIsReportedOnce) {
    DiscoveryRecorder advertiser;
    advertiser.discovery.advertise("", kPort, kEngineTxt, "");  // no service name is valid
    ASSERT_TRUE(advertiser.waitFor([&] { return !advertiser.advertiseFailures.empty(); }));
    EXPECT_EQ(advertiser.advertiseFailures.size(), 1u);
    EXPECT_FALSE(advertiser.advertiseFailures.front().isEmpty());
}

TEST_F(AvahiSyncDiscoveryOnLoopback, ABrowseStoppedAndStartedAgainReportsOnlyTheNewBrowse) {
    DiscoveryRecorder advertiser;
    DiscoveryRecorder browser;
    advertiser.discovery.advertise("Test Mac", kPort, kEngineTxt, "");
    browser.discovery.startBrowsing("");
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    browser.discovery.stopBrowsing();
    EXPECT_FALSE(browser.discovery.isBrowsing());
    // Without this the results of the first browse would satisfy the wait below at once, and the
    // second browse would go untested.
    browser.results.clear();
    browser.discovery.startBrowsing("lo");
    EXPECT_TRUE(browser.discovery.isBrowsing());
    ASSERT_TRUE(browser.waitForResult("Test Mac"));
    EXPECT_EQ(browser.results.size(), 1u);
}

TEST_F(AvahiSyncDiscoveryOnLoopback, EndsWithoutHarmWhileItsEventsAreStillQueued) {
    DiscoveryRecorder advertiser;
    advertiser.discovery.advertise("Test Mac", kPort, kEngineTxt, "");
    bool calledAfterEnd = false;
    {
        // Used bare rather than in a DiscoveryRecorder, so that the callbacks write to a flag
        // outside the scope and can be noticed after the object is gone.
        AvahiSyncDiscovery browser;
        browser.setCallbacks({.resultsChanged = [&](const auto&) { calledAfterEnd = true; },
                              .browserStateChanged = [&](auto, const auto&) { calledAfterEnd = true; },
                              .advertiseFailed = [&](const auto&) { calledAfterEnd = true; }});
        browser.startBrowsing("");
        // Avahi's thread finds the service and posts while this thread does not look.
        const CommandResult seen = runCommand({"avahi-browse", "-rtp", "_orvelo-sync._tcp"});
        ASSERT_NE(seen.output.find("=;lo;IPv4;Test\\032Mac"), std::string::npos) << seen.output;
    }
    // Runs the event loop, which gives a call still queued at the end of the scope its chance to
    // arrive; without it the check below could not fail for such a call.
    QTest::qWait(100);
    EXPECT_FALSE(calledAfterEnd);
}

}  // namespace
}  // namespace orvelo::test
