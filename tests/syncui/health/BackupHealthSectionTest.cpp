// The "Link health" section: the rows by role, over a Backup's real clock measuring a
// Primary's on loopback and its drift hearing a beacon, and the "Timing" verdict on two
// machines paired over a real link, each learning the other's genlock from its heartbeats.

#include "HealthWorld.h"

#include "engine/SyncMachine.h"
#include "settingsui/WarningLabel.h"
#include "syncui/BackupHealthSection.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::HealthWorld;
using test::SyncMachine;
using test::waitUntil;

// The rows a Backup has and a Primary lacks; both roles are checked against this one list.
const QStringList kBackupRows = {"clockOffset", "probeRtt", "clockSkew", "playheadDrift"};

// Every host resolves to loopback here, so two clocks in one process can reach each other without
// a name look-up.
SyncClock::Services loopbackServices() {
    return SyncClock::Services{
        [] {},
        [](const QString&) -> std::optional<QHostAddress> { return QHostAddress(QHostAddress::LocalHost); },
        0,
    };
}

TEST(BackupHealthSection, APrimaryShowsOnlyTheTiming) {
    HealthWorld world(SyncRole::primary);
    // An external display settles the verdict by the output kind, so no genlock has to be set up
    // for it.
    world.engine.providers().setOutputKind([] { return QStringLiteral("display"); });
    world.show<BackupHealthSection>(*world.engine.pairing());
    for (const QString& row : kBackupRows) EXPECT_FALSE(world.shows(row)) << row.toStdString();
    EXPECT_FALSE(world.shows("chainDiverged"));
    EXPECT_TRUE(world.shows("timing"));
    EXPECT_EQ(world.text("timing"), "±1 frame (external display — genlock not applicable)");
    EXPECT_FALSE(world.shows("mediaCopy")) << "no copy runs";
    world.screenshot(QStringLiteral("backup-health-primary"));
}

TEST(BackupHealthSection, ABackupFollowsItsClockOnLoopbackAndItsDrift) {
    HealthWorld world(SyncRole::backup);
    world.engine.providers().setOutputKind([] { return QStringLiteral("aja"); });
    // Two different cards count as differing outputs, which outranks whatever the genlock says.
    world.engine.setPeerOutputKind(QStringLiteral("bmd"));
    world.show<BackupHealthSection>(*world.engine.pairing());
    for (const QString& row : kBackupRows) EXPECT_TRUE(world.shows(row)) << row.toStdString();
    // The clock has not been started, so the rows are present but show their resting texts.
    EXPECT_EQ(world.text("clockOffset"), "syncing…");
    EXPECT_EQ(world.text("probeRtt"), "0.00 ms");
    EXPECT_EQ(world.text("clockSkew"), "+0.0 ppm");
    EXPECT_EQ(world.text("playheadDrift"), "no beacon");
    EXPECT_EQ(world.text("timing"), "⚠ Output types differ (aja vs bmd) — synchronized firing disabled");

    SyncClock primary(loopbackServices());
    const QByteArray secret(32, '\x5a');
    // Both clocks get the same secret, and get it before they start.
    primary.setLinkSecret(secret);
    world.clock.setServices(loopbackServices());
    world.clock.setLinkSecret(secret);
    primary.start(SyncRole::primary, QStringLiteral("127.0.0.1"), 0, QString());
    // Started on port 0, the Primary's clock gets a free port from the system. It reads 0 until
    // bound, so the Backup can only be pointed at it after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return primary.boundPort() != 0; }, 10'000));
    world.clock.start(SyncRole::backup, QStringLiteral("127.0.0.1"), primary.boundPort(), QString());
    // A real measurement over sockets takes time; the wait ends as soon as the clock is healthy,
    // and runs events meanwhile so the page can follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.clock.healthy(); }, 20'000));
    // One machine's clock against itself: a small offset, but measured.
    EXPECT_TRUE(QRegularExpression(R"(^[+-]\d+\.\d\d ms$)").match(world.text("clockOffset")).hasMatch())
        << world.text("clockOffset").toStdString();
    // The row must show the clock's own number, nanoseconds over 1e6: 12'345 ns would read "+0.01
    // ms".
    EXPECT_EQ(world.text("clockOffset"),
              QString::asprintf("%+.2f ms", static_cast<double>(world.clock.offsetNs()) / 1e6));
    EXPECT_EQ(world.text("probeRtt"), QString::asprintf("%.2f ms", static_cast<double>(world.clock.rttNs()) / 1e6));
    EXPECT_EQ(world.text("clockSkew"), QString::asprintf("%+.1f ppm", world.clock.skewPPM()));

    // A beacon arrived: the drift is shown from then on.
    world.drift.evaluate(DriftBeacon{});
    // No wait: the row has to change within evaluate(). An empty beacon gives a drift of zero,
    // which is shown as a number, no longer as "no beacon".
    EXPECT_EQ(world.text("playheadDrift"), "+0.00 frames");
    world.screenshot(QStringLiteral("backup-health-backup"));

    world.clock.stop();
    primary.stop();
    // Health is lost some time after the stop, so it is waited for; the last offset must then give
    // way to "syncing…".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.clock.healthy(); }, 10'000));
    EXPECT_EQ(world.text("clockOffset"), "syncing…");
}

TEST(BackupHealthSection, EachMachineNamesTheOneWithoutGenlockFromItsPeersHeartbeats) {
    SyncMachine primaryMachine(QStringLiteral("Stage Left"));
    SyncMachine backupMachine(QStringLiteral("Stage Right"));
    // What each machine reports about itself. Neither engine is told the other's value by the
    // test.
    primaryMachine.genlock = QStringLiteral("locked:1080p25");
    backupMachine.genlock = QStringLiteral("unlocked");
    primaryMachine.pairWith(backupMachine);
    ASSERT_TRUE(primaryMachine.engine.pairing() && backupMachine.engine.pairing());
    test::advanceBoth(primaryMachine, backupMachine, 600ms);
    // Both directions are waited for, since one machine having heard its peer says nothing about
    // the other.
    ASSERT_TRUE(waitUntil([&] {
        return primaryMachine.engine.peerGenlock() == u"unlocked" &&
               backupMachine.engine.peerGenlock() == u"locked:1080p25";
    }));

    // Built over the machine's running engine, so the page reads the genlock that came across the
    // link.
    HealthWorld primary(primaryMachine.engine);
    primary.show<BackupHealthSection>(*primaryMachine.engine.pairing());
    // One missing lock, worded from each side: the Primary names the Backup, and the Backup below
    // says "this machine".
    EXPECT_EQ(primary.text("timing"), "⚠ Genlock missing on the Backup — ±1 frame");
    EXPECT_FALSE(primary.shows("clockOffset"));

    HealthWorld backup(backupMachine.engine);
    backup.show<BackupHealthSection>(*backupMachine.engine.pairing());
    EXPECT_EQ(backup.text("timing"), "⚠ Genlock missing on this machine — ±1 frame");
    // The clock rows follow the role of the pairing, as they did for a link set up by the test.
    EXPECT_TRUE(backup.shows("clockOffset"));
}

}  // namespace
}  // namespace orvelo
