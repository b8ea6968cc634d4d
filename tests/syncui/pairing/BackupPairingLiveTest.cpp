// The "Pairing" section on two machines paired over a real link on loopback, each sending
// its output settings with its heartbeat: the peer's build and output arrive by themselves;
// the Primary's "Match output settings" asks the Backup to match and changes nothing here;
// the Backup's matches its own settings and the row turns green; and "Unpair…" ends the
// pairing on both machines only once the operator confirms.

#include "LivePair.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::LivePair;
using test::PairingWorld;
using test::waitUntil;

TEST(BackupPairingLive, PrimaryAsksTheBackupToMatchItsDeviceType) {
    LivePair pair(QStringLiteral("bmd"), QStringLiteral("aja"));
    ASSERT_TRUE(pair.pair());
    PairingWorld& primary = *pair.primary;
    EXPECT_EQ(primary.text("peerName"), "Stage Right");
    EXPECT_EQ(primary.text("linkText"), "Connected");
    EXPECT_TRUE(primary.shows("peerBuild"));
    EXPECT_EQ(primary.text("peerBuild"), "320");
    EXPECT_TRUE(primary.text("peerOutputLine").startsWith("AJA · ")) << primary.text("peerOutputLine").toStdString();
    EXPECT_EQ(primary.text("peerOutputDetail"), "differs: device type");
    ASSERT_TRUE(primary.shows("matchOutput"));
    EXPECT_EQ(primary.text("parityText"),
              "Sets the backup's output device type, mode, format, idle content and key & fill to this machine's.");

    // The Backup has no DeckLink: it cannot match the device type itself.
    PairingWorld& backup = *pair.backup;
    EXPECT_EQ(backup.text("peerOutputDetail"), "differs: device type");
    EXPECT_TRUE(backup.shows("parityText"));
    EXPECT_FALSE(backup.shows("matchOutput"));
    EXPECT_EQ(backup.text("parityText"),
              "No DeckLink output on this computer to match — choose one in Settings → Output.");
    primary.screenshot("pairing-primary-live");
    backup.screenshot("pairing-backup-live");

    const auto modeBefore = primary.settings.outputMode.value();
    const QString selectedBefore = primary.settings.selectedOutputStableID.value();
    ASSERT_TRUE(primary.click("matchOutput"));
    ASSERT_TRUE(waitUntil([&] { return !pair.outputRequestsDeliveredToBackup().empty(); }));
    const SyncMessage::OutputSettingsSnapshot asked = pair.outputRequestsDeliveredToBackup().front();
    EXPECT_EQ(asked.kind, "bmd");
    EXPECT_EQ(asked, OutputParity::localSnapshot("bmd", primary.settings, primary.screens));
    EXPECT_EQ(primary.settings.outputMode.value(), modeBefore);
    EXPECT_EQ(primary.settings.selectedOutputStableID.value(), selectedBefore);
}

TEST(BackupPairingLive, BackupMatchesThePrimarysModeAndTurnsGreen) {
    LivePair pair(QStringLiteral("aja"), QStringLiteral("aja"));
    ASSERT_TRUE(pair.pair([&] { pair.primary->settings.outputMode.set(AJAOutputMode::fixed); }));
    PairingWorld& backup = *pair.backup;
    ASSERT_EQ(backup.text("peerOutputDetail"), "differs: mode");
    EXPECT_EQ(backup.find<QLabel>("peerOutputLine")->palette().color(QPalette::WindowText), toneColor(Tone::orange));
    ASSERT_TRUE(backup.shows("matchOutput"));
    EXPECT_TRUE(backup.text("parityText").startsWith("Sets this machine's output device type"));

    ASSERT_TRUE(backup.click("matchOutput"));
    EXPECT_EQ(backup.settings.outputMode.value(), AJAOutputMode::fixed);
    // The comparison follows the changed local settings at once.
    EXPECT_EQ(backup.text("peerOutputDetail"), "matches this machine");
    EXPECT_EQ(backup.find<QLabel>("peerOutputLine")->palette().color(QPalette::WindowText), toneColor(Tone::green));
    EXPECT_FALSE(backup.shows("parityText"));

    // The Primary sees it with the Backup's next heartbeat.
    ASSERT_TRUE(pair.heartbeats());
    ASSERT_TRUE(waitUntil([&] { return pair.primary->text("peerOutputDetail") == "matches this machine"; }));
    EXPECT_FALSE(pair.primary->shows("matchOutput"));
}

TEST(BackupPairingLive, UnpairActsOnlyOnceConfirmed) {
    LivePair pair(QStringLiteral("aja"), QStringLiteral("aja"));
    ASSERT_TRUE(pair.pair());
    PairingWorld& backup = *pair.backup;
    ASSERT_TRUE(backup.click("unpair"));
    ASSERT_TRUE(backup.confirmations.answer(false));
    test::advanceBoth(pair.primaryMachine, pair.backupMachine, 500ms);
    EXPECT_TRUE(pair.backupMachine.engine.pairing().has_value());
    EXPECT_TRUE(pair.primaryMachine.engine.pairing().has_value());

    ASSERT_TRUE(backup.click("unpair"));
    ASSERT_TRUE(backup.confirmations.answer(true));
    test::advanceBoth(pair.primaryMachine, pair.backupMachine, 500ms);
    EXPECT_TRUE(waitUntil([&] { return !pair.backupMachine.engine.pairing(); }));
    // The connected peer is told and forgets the pairing too.
    EXPECT_TRUE(waitUntil([&] { return !pair.primaryMachine.engine.pairing(); }));
}

}  // namespace
}  // namespace orvelo
