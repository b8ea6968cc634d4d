// The "Project settings" section on two machines paired over a real link on loopback, the
// Backup's heartbeat carrying its kept-local and attention lists: the Primary shows what the
// Backup keeps and misses as it reports it, follows a hand-back on the Backup with the next
// heartbeat, and keeps the last lists once the Backup has gone.

#include "SettingsSyncWorld.h"

#include "engine/SyncMachine.h"
#include "ui/Tone.h"

#include <gtest/gtest.h>
#include <QLabel>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::kT1ColorLabel;
using test::SettingsSyncWorld;
using test::SyncMachine;

class SettingsSyncOnALink : public ::testing::Test {
protected:
    void SetUp() override {
        primaryMachine.pairWith(backupMachine);
        ASSERT_EQ(primaryMachine.engine.linkState(), SyncLinkState::connected);
        ASSERT_EQ(backupMachine.engine.linkState(), SyncLinkState::connected);
        primary = std::make_unique<SettingsSyncWorld>(primaryMachine.engine);
        backup = std::make_unique<SettingsSyncWorld>(backupMachine.engine);
    }

    // Lets both machines send heartbeats until the Primary shows the status.
    bool primaryShows(const QString& status) {
        for (int beat = 0; beat < 40; ++beat) {
            test::advanceBoth(primaryMachine, backupMachine, 100ms);
            test::settle();
            if (primary->status() == status) return true;
        }
        return false;
    }

    SyncMachine primaryMachine{QStringLiteral("Stage Left")};
    SyncMachine backupMachine{QStringLiteral("Stage Right")};
    std::unique_ptr<SettingsSyncWorld> primary;
    std::unique_ptr<SettingsSyncWorld> backup;
};

TEST_F(SettingsSyncOnALink, PrimaryShowsWhatTheBackupKeepsAndMissesAsItReportsIt) {
    EXPECT_TRUE(primaryShows("Backup uses this project's settings"));
    EXPECT_EQ(primary->statusColor(), toneColor(Tone::green));

    ProjectSettings settings;
    settings.values.insert("appSettings.countdown.t1Color", SettingValue::ofString("red"));
    settings.values.insert("appSettings.osc.sendRate", SettingValue::ofString("hz240"));
    backup->sync.applyRemote(settings);
    backup->settings.countdownT1Color.set("blue");
    backup->sync.localChanged();
    ASSERT_EQ(backup->status(), "1 kept local · 1 need attention");

    ASSERT_TRUE(primaryShows("Backup: 1 kept local · 1 need attention"));
    EXPECT_EQ(primary->statusColor(), toneColor(Tone::orange));
    EXPECT_TRUE(primary->shows("keptLocalLine"));
    EXPECT_EQ(primary->text("keptLocalLine"), "Kept local on the backup: " + kT1ColorLabel);
    EXPECT_EQ(primary->attention(), backup->sync.report().attention);
    EXPECT_TRUE(primary->keptLocalRows().isEmpty());
    primary->screenshot("settings-sync-primary-backup-keeps");
    backup->screenshot("settings-sync-backup-on-link");

    ASSERT_TRUE(backup->usePrimarys(kT1ColorLabel));
    EXPECT_EQ(backup->settings.countdownT1Color.value(), "red");
    ASSERT_TRUE(primaryShows("Backup: 0 kept local · 1 need attention"));
    EXPECT_FALSE(primary->shows("keptLocalLine"));

    // The Backup goes: the lists last received stay on show.
    ASSERT_TRUE(backupMachine.goOffline(primaryMachine));
    test::settle();
    EXPECT_EQ(primary->status(), "Backup not connected");
    EXPECT_EQ(primary->attention(), backup->sync.report().attention);
}

// What the peer reports is its own text: markup in it is shown as it is, never rendered.
TEST_F(SettingsSyncOnALink, APeersMessageIsShownAsItIsNeverAsMarkup) {
    ProjectSettings settings;
    settings.values.insert("appSettings.osc.sendRate", SettingValue::ofString("<b>hz240</b>"));
    backup->sync.applyRemote(settings);
    ASSERT_TRUE(primaryShows("Backup: 0 kept local · 1 need attention"));
    ASSERT_TRUE(primary->attention().front().contains("<b>hz240</b>"));
    for (const QLabel* label : primary->section->findChildren<QLabel*>())
        if (label->text().contains("<b>")) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace orvelo
