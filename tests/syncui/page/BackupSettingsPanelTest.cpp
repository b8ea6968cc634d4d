// The Backup page over published link state the test sets: the layout as sync is switched
// and a pairing comes and goes, the interface picker, "Connect" following the typed port,
// the setup guide link, and the write-access alert raised by a real read-only share.

#include "BackupPageWorld.h"
#include "FaultyDisk.h"

#include "../../mainwindow/column/Screenshots.h"
#include "../../sync/engine/SyncMachine.h"
#include "log/Log.h"
#include "syncui/BackupPairingSection.h"
#include "syncui/WriteAccessAlert.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace orvelo {
namespace {

using test::BackupPageWorld;
using test::waitUntil;

// Only the role varies; roleEpoch keeps its default, and a test that needs a newer record sets it
// itself.
SyncPairing pairedAs(SyncRole role) {
    SyncPairing pairing;
    pairing.role = role;
    pairing.peerName = QStringLiteral("Backup Rack");
    pairing.peerID = QStringLiteral("peer");
    pairing.localID = QStringLiteral("local");
    return pairing;
}

TEST(BackupSettingsPanel, TheLayoutFollowsTheSwitchAndThePairing) {
    BackupPageWorld world(SyncRole::primary);
    SyncEngine& engine = world.side.world.engine;
    // The world starts out paired, so the pairing has to go before the unpaired layouts can be
    // seen.
    engine.setPairing(std::nullopt);
    world.open();
    EXPECT_EQ(world.sectionHeaders(), QStringList{"Primary / Backup"});
    world.screenshot(QStringLiteral("backup-page-off"));

    // The click has to reach the stored setting as well as the layout, so both are checked.
    world.switchSync();
    EXPECT_TRUE(world.side.world.settings.syncEnabled.value());
    EXPECT_EQ(world.sectionHeaders(), (QStringList{"Primary / Backup", "Found on network", "Connect by IP", "—"}));
    EXPECT_TRUE(world.text("searching").startsWith("Searching for ORVELO"));
    world.screenshot(QStringLiteral("backup-page-unpaired"));
    // Typed now and read again at the end, after the section has been hidden by a pairing and
    // brought back.
    QTest::keyClicks(world.field("manualHost"), "10.0.0.9");

    engine.setPairing(pairedAs(SyncRole::primary));
    // Without a connected link the "Link health" section would be left out.
    engine.setLinkState(SyncLinkState::connected);
    // Six sections give seven headers: the setup guide has none and appears as "—", while the
    // firing sections bring two, the transport and "Safety".
    EXPECT_EQ(world.sectionHeaders(),
              (QStringList{"Primary / Backup", "Pairing", "Project settings", "—",
                           "Synchronized transport (External Display)", "Safety", "Link health"}));
    world.screenshot(QStringLiteral("backup-page-paired-primary"));

    // The typed address stays while the page shows, whatever the layout in between.
    engine.setPairing(std::nullopt);
    EXPECT_EQ(world.sectionHeaders(), (QStringList{"Primary / Backup", "Found on network", "Connect by IP", "—"}));
    EXPECT_EQ(world.field("manualHost")->text(), "10.0.0.9");

    // This time the setting changes without a click, and the page has to follow it just the same.
    world.side.world.settings.syncEnabled.set(false);
    EXPECT_EQ(world.sectionHeaders(), QStringList{"Primary / Backup"});
}

TEST(BackupSettingsPanel, ANewPairingRecordGetsASectionOfItsOwn) {
    BackupPageWorld world(SyncRole::backup);
    world.side.world.settings.syncEnabled.set(true);
    SyncEngine& engine = world.side.world.engine;
    world.open();
    const QWidget* first = world.page->findChild<BackupPairingSection*>();
    ASSERT_NE(first, nullptr);
    // "Media" is here because the role is Backup; "Link health" is not, because the link was never
    // set to connected.
    EXPECT_EQ(world.sectionHeaders(), (QStringList{"Primary / Backup", "Pairing", "Project settings", "—",
                                                   "Synchronized transport (External Display)", "Safety", "Media"}));
    // The new record differs in both role and epoch, as after a swap of roles, and replaces the
    // old one with no unpaired state in between.
    SyncPairing swapped = pairedAs(SyncRole::primary);
    swapped.roleEpoch = 2;
    engine.setPairing(swapped);
    // Queued events get their turn before the sections are counted.
    QApplication::processEvents();
    const QList<BackupPairingSection*> sections = world.page->findChildren<BackupPairingSection*>();
    // findChildren() also returns hidden widgets, so a count of one means that the previous
    // record's section has left the page, not that it was merely hidden.
    ASSERT_EQ(sections.size(), 1);
    EXPECT_TRUE(sections.front()->isVisibleTo(world.page.get()));
    EXPECT_EQ(world.sectionHeaders(), (QStringList{"Primary / Backup", "Pairing", "Project settings", "—",
                                                   "Synchronized transport (External Display)", "Safety"}));
}

// The page lives in the Settings window's detail pane, which at the window's least width
// leaves it about 520 points: the Primary's widest layout, a folder chosen, still fits.
TEST(BackupSettingsPanel, ThePrimarysWidestLayoutFitsTheSettingsWindow) {
    BackupPageWorld world(SyncRole::primary);
    world.side.world.settings.syncEnabled.set(true);
    world.side.world.settings.syncRemoteShowFolderPath.set(QStringLiteral("/mnt/Backup_Machine/Show_Folder"));
    world.side.world.engine.setPairing(pairedAs(SyncRole::primary));
    world.side.world.engine.setLinkState(SyncLinkState::connected);
    world.open();
    // The minimum size hint is the width the layout asks for at least, so the 640 that open()
    // gives the page does not affect the result.
    EXPECT_LE(world.page->minimumSizeHint().width(), 520);
}

TEST(BackupSettingsPanel, TheInterfacePickerKeepsAStoredInterfaceThatIsGone) {
    BackupPageWorld world(SyncRole::primary);
    world.side.world.engine.setPairing(std::nullopt);
    AppSettings& settings = world.side.world.settings;
    settings.syncInterface.set(QStringLiteral("eth9"));
    // The interfaces and the stored name are in place before the page opens, so its first fill of
    // the picker already has to include the absent one.
    world.interfaces = {{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.7"}};
    world.open();
    auto* picker = world.page->findChild<QComboBox*>("syncInterfacePicker");
    ASSERT_NE(picker, nullptr);
    QStringList rows;
    for (int row = 0; row < picker->count(); ++row) rows << picker->itemText(row);
    EXPECT_EQ(rows, (QStringList{"Any", "eth0 — 10.0.0.5", "wlan0 — 192.168.1.7", "eth9 (not present)"}));
    EXPECT_EQ(picker->currentText(), "eth9 (not present)");
    EXPECT_FALSE(picker->isEnabled()) << "greyed while sync is off";

    // The picker has to come alive on the open page, without reopening it.
    settings.syncEnabled.set(true);
    EXPECT_TRUE(picker->isEnabled());
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the signal
    // is emitted by hand to stand for the operator picking row 1, "eth0".
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    EXPECT_EQ(settings.syncInterface.value(), "eth0");
    // Four rows become three: "Any" and the two present interfaces. Storing "eth0" takes away the
    // reason for the "eth9" row.
    EXPECT_EQ(picker->count(), 3) << "the gone interface is no longer stored";
}

TEST(BackupSettingsPanel, ConnectFollowsTheTypedAddressAndPort) {
    BackupPageWorld world(SyncRole::primary);
    world.side.world.engine.setPairing(std::nullopt);
    world.side.world.settings.syncEnabled.set(true);
    world.open();
    QLineEdit* host = world.field("manualHost");
    QLineEdit* port = world.field("manualPort");
    ASSERT_TRUE(host && port);
    // The port field starts filled in while the address is only a placeholder, so a fresh page
    // still needs an address before it can connect.
    EXPECT_EQ(port->text(), "42125");
    EXPECT_EQ(host->placeholderText(), "192.168.1.20");
    const struct {
        QString host;
        QString port;
        bool enabled;
    } cases[] = {
        {"", "42125", false},           {"192.168.1.20", "42125", true},   {"192.168.1.20", "+42125", true},
        {"192.168.1.20", "0", true},    {"192.168.1.20", "70000", false},  {"192.168.1.20", "", false},
        {"192.168.1.20", "12a", false}, {"192.168.1.20", " 42125", false},
    };
    for (const auto& c : cases) {
        // keyClicks() adds to what is already there, so each field is emptied first; otherwise the
        // port would still hold the previous row's digits. Typing key by key also sends the edit
        // signals a real operator would cause.
        host->clear();
        QTest::keyClicks(host, c.host);
        port->clear();
        QTest::keyClicks(port, c.port);
        // The lookup is by text among the shown buttons, enabled or not, so it finds "Connect" in
        // the disabled rows as well.
        EXPECT_EQ(world.button("Connect")->isEnabled(), c.enabled)
            << c.host.toStdString() << ":" << c.port.toStdString();
    }
}

// Both handlers append to one list, so the final comparison checks the order of the two requests
// and not just that both were made.
TEST(BackupSettingsPanel, TheSetupGuideAsksForItsHelpSubTabBeforeTheHelpTab) {
    BackupPageWorld world(SyncRole::primary);
    world.side.world.engine.setPairing(std::nullopt);
    world.side.world.settings.syncEnabled.set(true);
    QStringList asked;
    world.open();
    // Connected after open(), so that only requests made from here on are recorded. The handlers
    // ignore changes to any other value.
    QObject::connect(&world.navigation, &SettingsNavigation::requestedHelpSubTabChanged, [&] {
        if (world.navigation.requestedHelpSubTab() == HelpSubTab::backupSetup) asked << "backupSetup";
    });
    QObject::connect(&world.navigation, &SettingsNavigation::requestedTabChanged, [&] {
        if (world.navigation.requestedTab() == SettingsTab::help) asked << "help";
    });
    QTest::mouseClick(world.button("Setup Guide"), Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{"backupSetup", "help"}));
}

// A share mounted read-only stands for a share opened with a guest login.
class WriteAccessAlertOnAShare : public ::testing::Test {
protected:
    // Builds the whole situation in order: a folder on the disk, the disk made read-only, a clip
    // in the local show, a linked machine that has scanned, and last the page. A failed step ends
    // the set-up and the test body does not run.
    void SetUp() override {
        // A computer where the test disk cannot be provided skips these tests instead of failing
        // them.
        if (!disk.error().isEmpty()) GTEST_SKIP() << disk.error().toStdString();
        share = disk.filePath(QStringLiteral("ShowA"));
        // The folder has to be made before breakDown(), since nothing can be created on the disk
        // once it is read-only.
        ASSERT_TRUE(QDir().mkpath(share));
        ASSERT_TRUE(disk.breakDown());
        world.side.world.settings.syncEnabled.set(true);
        world.side.world.settings.syncRemoteShowFolderPath.set(share);
        const QString clip = world.side.path(QStringLiteral("Work/ShowA/a.mp4"));
        // The clip exists only in the local show folder, which gives copyMissing() something to
        // copy and so a write to be refused.
        ASSERT_TRUE(test::makeClip(clip));
        world.side.addClipRows({clip});
        world.side.world.attach();
        world.side.world.linkUp();
        // The scan has to be over before a test asks for a copy of what it found missing.
        ASSERT_TRUE(waitUntil([&] { return world.side.media.scanRan(); }));
        world.open();
    }

    // Starts a copy that the read-only share turns down and waits for the alert. If the wait runs
    // out the result is null, so callers assert on it before use.
    QMessageBox* refusedCopy() {
        world.side.media.copyMissing();
        waitUntil([&] { return world.page->writeAccessAlert().openAlert() != nullptr; });
        return world.page->writeAccessAlert().openAlert();
    }

    QAbstractButton* alertButton(QMessageBox& alert, const QString& text) {
        for (QAbstractButton* button : alert.buttons())
            if (button->text() == text) return button;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the world, with its page and media work, is gone
    // before the disk under the share is.
    test::FaultyDisk disk{test::DiskFault::readOnly};
    BackupPageWorld world{SyncRole::primary};
    QString share;
    log::Recorder log;
};

TEST_F(WriteAccessAlertOnAShare, CancelAndReconnectBothClearTheProblem) {
    QMessageBox* alert = refusedCopy();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "No write access to the backup folder");
    EXPECT_TRUE(alert->informativeText().startsWith("ORVELO can see “" + share + "” but can't write to it"));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    test::saveScreenshot(*alert, QStringLiteral("backup-page-write-access-alert"));

    alertButton(*alert, "Cancel")->click();
    EXPECT_FALSE(world.side.media.writeAccessProblem());
    // The line logged when the share is to be opened again and no file manager can do it; its
    // presence shows that the reopening was tried.
    const std::string reopened =
        "[SYNC-MEDIA] cannot open " + share.toStdString() + " in a file manager here — mount the share again by hand";
    // Has to be checked before "Reconnect…" is clicked, because the recorder keeps what it has
    // logged.
    EXPECT_FALSE(log.contains(reopened)) << "Cancel opens nothing";

    // Works only because Cancel cleared the problem; a second refused copy then counts as a new
    // one.
    alert = refusedCopy();
    ASSERT_NE(alert, nullptr) << "the same problem found again raises the alert again";
    alertButton(*alert, "Reconnect…")->click();
    EXPECT_FALSE(world.side.media.writeAccessProblem());
    EXPECT_TRUE(log.contains(reopened)) << "Reconnect… asks the media work to open the share again first";
}

TEST_F(WriteAccessAlertOnAShare, AProblemWaitingWhenThePageAppearsIsShownAtOnce) {
    // SetUp() opened a page, which has to go first so that the problem arises with no page there
    // to show it.
    world.page.reset();
    world.side.media.copyMissing();
    ASSERT_TRUE(waitUntil([&] { return world.side.media.writeAccessProblem().has_value(); }));
    world.open();
    // There is no waiting here: the alert has to be up by the time open() returns.
    ASSERT_NE(world.page->writeAccessAlert().openAlert(), nullptr);
    // Cleared through the media work and not through a button of the alert, so the page has to
    // notice the change by itself.
    world.side.media.clearWriteAccessProblem();
    QApplication::processEvents();
    EXPECT_EQ(world.page->writeAccessAlert().openAlert(), nullptr) << "a problem cleared elsewhere closes the alert";
}

}  // namespace
}  // namespace orvelo
