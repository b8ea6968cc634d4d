// The Output page's peer-parity row on two machines paired over a real link on loopback,
// each sending its output settings with its heartbeat: a difference shows on both machines;
// the Backup's match takes over the Primary's settings and empties its row at once, the
// Primary's once the Backup's next heartbeat arrives; the Primary's match asks the Backup
// and changes nothing here; a lost link empties the row.

#include "../pairing/LivePair.h"

#include "syncui/OutputPeerParityRow.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::LivePair;
using test::PairingWorld;
using test::waitUntil;

// The row inside a host, as the Output page holds it.
struct RowOn {
    explicit RowOn(PairingWorld& world)
        : row(new OutputPeerParityRow(world.engine, world.settings, world.services().parity, &host)) {}

    bool shown() const { return row->isVisibleTo(&host); }
    QString text(const char* name) const { return row->findChild<QLabel*>(name)->text(); }
    bool offersMatch() const { return shown() && row->findChild<QPushButton*>("peerParityMatch")->isVisibleTo(&host); }
    void match() const { row->findChild<QPushButton*>("peerParityMatch")->click(); }

    QWidget host;
    OutputPeerParityRow* row;
};

QString labelOf(PairingWorld& world, const QString& kind) {
    return OutputParity::label(OutputParity::localSnapshot(kind, world.settings, world.screens));
}

TEST(OutputPeerParityRowLive, ADifferentModeShowsOnBothUntilTheBackupMatches) {
    LivePair pair(QStringLiteral("aja"), QStringLiteral("aja"));
    ASSERT_TRUE(pair.pair([&] { pair.primary->settings.outputMode.set(AJAOutputMode::fixed); }));
    RowOn backup(*pair.backup);
    RowOn primary(*pair.primary);

    ASSERT_TRUE(backup.shown());
    EXPECT_EQ(backup.text("peerParityLine"), "Primary: " + labelOf(*pair.primary, "aja"));
    EXPECT_TRUE(backup.text("peerParityLine").contains("Fixed"));
    EXPECT_EQ(backup.text("peerParityDiffers"), "differs: mode");
    EXPECT_TRUE(backup.offersMatch());
    ASSERT_TRUE(primary.shown());
    EXPECT_EQ(primary.text("peerParityLine"), "Backup: " + labelOf(*pair.backup, "aja"));
    EXPECT_EQ(primary.text("peerParityDiffers"), "differs: mode");
    EXPECT_TRUE(primary.offersMatch());

    backup.match();
    EXPECT_EQ(pair.backup->settings.outputMode.value(), AJAOutputMode::fixed);
    EXPECT_FALSE(backup.shown());
    ASSERT_TRUE(pair.heartbeats());
    EXPECT_TRUE(waitUntil([&] { return !primary.shown(); }));
}

TEST(OutputPeerParityRowLive, ThePrimaryAsksTheBackupToMatchItsDeviceType) {
    LivePair pair(QStringLiteral("bmd"), QStringLiteral("aja"));
    ASSERT_TRUE(pair.pair());
    RowOn backup(*pair.backup);
    RowOn primary(*pair.primary);

    // The Backup has no DeckLink to switch to: it shows the difference without a match.
    ASSERT_TRUE(backup.shown());
    EXPECT_EQ(backup.text("peerParityDiffers"), "differs: device type");
    EXPECT_TRUE(backup.text("peerParityLine").startsWith("Primary: DeckLink · "));
    EXPECT_FALSE(backup.offersMatch());
    ASSERT_TRUE(primary.offersMatch());
    EXPECT_TRUE(primary.text("peerParityLine").startsWith("Backup: AJA · "));

    const QString selectedBefore = pair.primary->settings.selectedOutputStableID.value();
    primary.match();
    ASSERT_TRUE(waitUntil([&] { return !pair.outputRequestsDeliveredToBackup().empty(); }));
    EXPECT_EQ(pair.outputRequestsDeliveredToBackup().front(),
              OutputParity::localSnapshot("bmd", pair.primary->settings, pair.primary->screens));
    EXPECT_EQ(pair.primary->settings.selectedOutputStableID.value(), selectedBefore);
    EXPECT_TRUE(primary.shown());
}

TEST(OutputPeerParityRowLive, ALostLinkEmptiesTheRow) {
    LivePair pair(QStringLiteral("aja"), QStringLiteral("aja"));
    ASSERT_TRUE(pair.pair([&] { pair.primary->settings.outputMode.set(AJAOutputMode::fixed); }));
    RowOn backup(*pair.backup);
    ASSERT_TRUE(backup.shown());

    ASSERT_TRUE(pair.primaryMachine.goOffline(pair.backupMachine));
    EXPECT_NE(pair.backupMachine.engine.linkState(), SyncLinkState::connected);
    // The peer's last output is still held; the link decides.
    EXPECT_TRUE(pair.backupMachine.engine.peerOutput().has_value());
    EXPECT_FALSE(backup.shown());
}

}  // namespace
}  // namespace orvelo
