// Beacons a Primary's clock channel sends over loopback are evaluated by the Backup's drift
// enforcement on the main thread.

#include "DriftWorld.h"
#include "Patience.h"
#include "sync/SyncClock.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo::test {
namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

SyncClock::Services loopbackServices() {
    return SyncClock::Services{
        [] {},
        [](const QString&) -> std::optional<QHostAddress> { return QHostAddress(QHostAddress::LocalHost); },
        0,
    };
}

TEST(SyncDriftLoopback, TheClockChannelsBeaconsAreEvaluatedOnTheMainThread) {
    DriftWorld world;
    world.load(kClipA, 10, 25, false);
    // Made after the world: they stop calling before its drift object goes.
    SyncClock primary(loopbackServices());
    SyncClock backup(loopbackServices());
    primary.setLinkSecret(QByteArray(32, '\x5a'));
    backup.setLinkSecret(QByteArray(32, '\x5a'));
    world.drift.hearBeaconsOf(backup);
    primary.start(SyncRole::primary, kLoopback, 0, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, kPatienceMs));
    backup.start(SyncRole::backup, kLoopback, primary.boundPort(), QString());
    // Beacons go back to the last prober: once a sample exists, the Primary has heard one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup.sampleCount() >= 1; }, kPatienceMs));

    // Sent in lower case, heard in the channel's canonical form: the same clip.
    primary.sendBeacon(kClipA.toLower(), 12, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.drift.beaconAgeSec() == 0; }, kPatienceMs));
    EXPECT_FALSE(world.drift.chainDiverged());
    primary.sendBeacon(kClipB, 12, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.drift.chainDiverged(); }, kPatienceMs));
}

}  // namespace
}  // namespace orvelo::test
