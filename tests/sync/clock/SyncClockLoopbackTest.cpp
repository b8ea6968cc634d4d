// Two clocks, a Primary and a Backup, on loopback with a shared link secret.
#include "log/Log.h"
#include "sync/SyncClock.h"
#include "sync/SyncClockLink.h"
#include "sync/SyncEngine.h"

#include "ClockTestPackets.h"
#include "Patience.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QUdpSocket>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace orvelo {
namespace {

using test::kClockSecret;
using test::kPatienceMs;

const QString kLoopback = QStringLiteral("127.0.0.1");

// The defaults suit most tests: port 0 lets the system choose, and a null counter makes the
// announcement do nothing. The counter is atomic because the announcement comes on the clock's
// thread, and it must outlive the clock. The resolver knows just "lo"; other names give nullopt.
SyncClock::Services testServices(quint16 listenPort = 0, std::atomic<int>* announcements = nullptr) {
    return SyncClock::Services{
        [announcements] {
            if (announcements) ++*announcements;
        },
        [](const QString& name) -> std::optional<QHostAddress> {
            if (name == u"lo") return QHostAddress(QHostAddress::LocalHost);
            return std::nullopt;
        },
        listenPort,
    };
}

// Every published state, in order.
class PublishedStates {
public:
    // Recording begins here, so earlier states are missing from the list. Tests use it to catch
    // states that a poll of the clock could skip between two looks. The slot holds this, so the
    // recorder must stay in place while signals are being delivered.
    explicit PublishedStates(SyncClock& clock) : clock_(clock) {
        QObject::connect(&clock, &SyncClock::changed, &clock, [this] {
            states.push_back(
                {clock_.offsetNs(), clock_.rttNs(), clock_.skewPPM(), clock_.healthy(), clock_.sampleCount()});
        });
    }
    std::vector<ClockReadings> states;

private:
    SyncClock& clock_;
};

// Keys both clocks before a test starts them, so the first burst can already be answered. Nothing
// is started here, since the tests differ in order, port and interface.
class SyncClockLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        primary.setLinkSecret(kClockSecret);
        backup.setLinkSecret(kClockSecret);
    }

    // boundPort() stays 0 until the listener is bound, so this waits for it before handing out the
    // port. It uses EXPECT because ASSERT cannot leave a function that returns a value.
    quint16 startPrimary() {
        primary.start(SyncRole::primary, kLoopback, 0, QString());
        EXPECT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, kPatienceMs));
        return primary.boundPort();
    }

    // startPrimary() is evaluated before backup.start() runs, so the Backup has a bound port to
    // probe. A failed ASSERT leaves this helper, not the test that called it.
    void runUntilHealthy() {
        backup.start(SyncRole::backup, kLoopback, startPrimary(), QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return backup.healthy(); }, kPatienceMs));
    }

    SyncClock primary{testServices()};
    SyncClock backup{testServices()};
};

TEST_F(SyncClockLoopbackTest, TheBackupBecomesHealthyWithTheOffsetOfOneMachineAndStopResetsIt) {
    runUntilHealthy();
    // Both clocks read the same time source in one process, so the true offset is 0 and the 2 ms
    // bound covers measuring error alone.
    EXPECT_LT(std::abs(backup.offsetNs()), 2'000'000);
    EXPECT_GE(backup.sampleCount(), 2);
    EXPECT_GE(backup.rttNs(), 0);
    EXPECT_LT(backup.rttNs(), 10'000'000);
    const std::int64_t now = SyncClock::nowNs();
    EXPECT_LT(std::abs(backup.primaryNs(now) - now), 2'000'000);
    // Converting there and back must return the same nanosecond, not merely a near one.
    EXPECT_EQ(backup.localNs(backup.primaryNs(now)), now);
    EXPECT_EQ(primary.sampleCount(), 0) << "the Primary only answers";

    backup.stop();
    // The reset is waited for, not assumed to be done when stop() returns. Once it is published,
    // the remaining readings must be back at zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup.sampleCount() == 0; }, kPatienceMs));
    EXPECT_FALSE(backup.healthy());
    EXPECT_EQ(backup.offsetNs(), 0);
    EXPECT_EQ(backup.rttNs(), 0);
    EXPECT_EQ(backup.skewPPM(), 0.0);
    // With the offset and skew at zero the conversion changes nothing.
    EXPECT_EQ(backup.primaryNs(now), now);
    primary.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() == 0; }, kPatienceMs));
}

TEST_F(SyncClockLoopbackTest, AWakeMakesTheClockUnhealthyAtOnceAndKeepsTheSampleCountUntilTheNextFold) {
    runUntilHealthy();
    PublishedStates published(backup);
    backup.noteWake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backup.healthy(); }, kPatienceMs));
    // Searches the recorded states because the wait may return after more than one change. The
    // first unhealthy state is the one that shows what the wake itself did.
    const auto firstUnhealthy =
        std::find_if(published.states.begin(), published.states.end(), [](const auto& s) { return !s.healthy; });
    ASSERT_NE(firstUnhealthy, published.states.end());
    // Healthy comes with at least two samples, so a count still at 2 or more shows that the wake
    // dropped the health flag without clearing the count.
    EXPECT_GE(firstUnhealthy->sampleCount, 2) << "not yet a fold after the wake";
}

TEST_F(SyncClockLoopbackTest, StartingAgainKeepsTheEstimateUnlessTheInterfaceChanges) {
    const quint16 port = startPrimary();
    backup.start(SyncRole::backup, kLoopback, port, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup.sampleCount() >= 1; }, kPatienceMs));
    // Created after the first sample, so the zero counts from before it cannot spoil the check
    // that no later state went back to 0.
    PublishedStates published(backup);
    const int before = backup.sampleCount();
    backup.start(SyncRole::backup, kLoopback, port, QString());
    // Waiting for a count above the old one proves that a fold took place after the second start
    // and was added to the kept samples.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup.sampleCount() > before; }, kPatienceMs));
    for (const ClockReadings& state : published.states) EXPECT_GT(state.sampleCount, 0) << "never reset";

    // Probing again from the loopback interface's own address.
    backup.start(SyncRole::backup, kLoopback, port, QStringLiteral("lo"));
    // The interface argument goes from empty to "lo", and that change alone brings the reset. The
    // count then restarts at 1 instead of continuing from the earlier samples.
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.states.back().sampleCount == 0; }, kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backup.sampleCount() == 1; }, kPatienceMs));
}

TEST_F(SyncClockLoopbackTest, BeaconsReachTheBackupsHandlerAndAClipThatIsNoUuidGoesOutAsAnotherOne) {
    struct Heard {
        QString clip;
        std::int64_t frame;
        bool playing;
        std::int64_t sentNs;
    };
    std::mutex mutex;
    std::vector<Heard> heard;
    backup.setOnBeacon([&](const QString& clip, std::int64_t frame, bool playing, std::int64_t sentNs) {
        std::lock_guard lock(mutex);
        heard.push_back({clip, frame, playing, sentNs});
    });
    // Takes the lock at each look, because the waits below poll the list while the handler may be
    // adding to it.
    const auto heardCount = [&] {
        std::lock_guard lock(mutex);
        return heard.size();
    };
    backup.start(SyncRole::backup, kLoopback, startPrimary(), QString());
    // Beacons go back to the last prober: once a sample exists, the Primary has heard one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup.sampleCount() >= 1; }, kPatienceMs));

    // The two readings bracket the call: a sentNs between them can only have been taken inside
    // sendBeacon().
    const std::int64_t before = SyncClock::nowNs();
    primary.sendBeacon(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), 1234, true);
    const std::int64_t after = SyncClock::nowNs();
    // Waiting for the first beacon before sending the second fixes which entry is heard[0] and
    // which is heard[1].
    ASSERT_TRUE(QTest::qWaitFor([&] { return heardCount() == 1; }, kPatienceMs));
    // The text cannot be parsed as a UUID, and the negative frame shows that the sign survives the
    // packet.
    primary.sendBeacon(QStringLiteral("clip seven"), -5, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heardCount() == 2; }, kPatienceMs));

    std::lock_guard lock(mutex);
    // The clip went out in lower case and arrives in upper case without braces, so receivers must
    // not compare it with the sender's text letter by letter.
    EXPECT_EQ(heard[0].clip, QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    EXPECT_EQ(heard[0].frame, 1234);
    EXPECT_TRUE(heard[0].playing);
    EXPECT_GE(heard[0].sentNs, before);
    EXPECT_LE(heard[0].sentNs, after) << "the instant the frame was read, not when the clock's thread sent it";
    // Only a valid, non-null UUID is required for the replaced clip; which one it becomes is left
    // open.
    EXPECT_FALSE(QUuid::fromString(heard[1].clip).isNull()) << heard[1].clip.toStdString();
    EXPECT_EQ(heard[1].frame, -5);
    EXPECT_FALSE(heard[1].playing);
}

// Port 0 stands for no advertised port. The log line is the evidence, so neither a listening
// Primary nor a link secret is needed, and the second start with 40000 must drop the default.
TEST(SyncClockStart, WithNoAdvertisedPortTheBackupProbesTheDefaultPort) {
    log::Recorder recorder;
    SyncClock backup(testServices());
    backup.start(SyncRole::backup, kLoopback, 0, QString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return recorder.contains("[SYNC-CLOCK] probing 127.0.0.1:42127 (default — no advertised port yet)"); },
        kPatienceMs));
    backup.start(SyncRole::backup, kLoopback, 40000, QString());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return recorder.contains("[SYNC-CLOCK] probing 127.0.0.1:40000"); }, kPatienceMs));
}

TEST(SyncClockStart, ATakenListenPortFallsBackToOneTheSystemChooses) {
    QUdpSocket taker;
    // DontShareAddress keeps the port exclusive, so the clock's own bind to it has to fail and the
    // fallback is reached.
    ASSERT_TRUE(taker.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
    log::Recorder recorder;
    std::atomic<int> announcements = 0;
    SyncClock primary(testServices(taker.localPort(), &announcements));
    primary.start(SyncRole::primary, kLoopback, 0, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, kPatienceMs));
    EXPECT_NE(primary.boundPort(), taker.localPort());
    EXPECT_TRUE(recorder.contains("[SYNC-CLOCK] UDP port taken — retrying ephemeral"));
    // The count must be exactly 1: the failed first bind is not announced, the successful second
    // one is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return announcements == 1; }, kPatienceMs)) << "the hello tells the new port";
}

// The Backup's link secret comes from the pairing; its health and the Primary's port reach
// the link's providers.
TEST(SyncClockLink, ThePairingsSecretKeysTheClockAndTheLinkReadsPortAndHealth) {
    // The hex is put in upper case, so the link must accept it in that form and arrive at the same
    // bytes as kClockSecret.
    const auto pairedAs = [](SyncRole role) {
        SyncPairing pairing;
        pairing.role = role;
        pairing.secretHex = QString::fromLatin1(kClockSecret.toHex().toUpper());
        return pairing;
    };
    SyncClock primary;
    SyncEngine primaryEngine;
    primaryEngine.setPairing(pairedAs(SyncRole::primary));
    connectClockToLink(primary, primaryEngine);
    // Must follow connectClockToLink(), which installs services of its own, and precede start(),
    // which uses the listen port.
    primary.setServices(testServices());  // the link's services would take the fixed port
    primary.start(SyncRole::primary, kLoopback, 0, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, kPatienceMs));
    EXPECT_EQ(primaryEngine.providers().clockPort(), primary.boundPort());

    SyncClock backup;
    SyncEngine backupEngine;
    // The Primary's engine was paired before it was connected, this one is connected and started
    // first. Between them the two orders in which a pairing can arrive are covered.
    connectClockToLink(backup, backupEngine);
    backup.start(SyncRole::backup, kLoopback, primary.boundPort(), QString());
    // Paired only now: the secret follows the pairing.
    backupEngine.setPairing(pairedAs(SyncRole::backup));
    EXPECT_FALSE(backupEngine.providers().clockHealthy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup.healthy(); }, kPatienceMs));
    EXPECT_TRUE(backupEngine.providers().clockHealthy());
    backup.noteWake();
    // The provider follows the clock in both directions: it turned true with the health above and
    // must turn false after the wake.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !backupEngine.providers().clockHealthy(); }, kPatienceMs));
}

}  // namespace
}  // namespace orvelo
