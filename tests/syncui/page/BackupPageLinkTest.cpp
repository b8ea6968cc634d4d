// The Backup page on real links between two machines on loopback: the switch starts the
// link and the page shows where to dial it, showing the page again leaves a running link
// alone, pairing with a found machine or by a typed address reaches the other machine's
// operator, the link's failures show until sync is switched off, and the header warns while
// no discovery service answers and while the pairing file cannot be read.

#include "BackupPageWorld.h"

#include "../../sync/engine/SyncMachine.h"

#include <gtest/gtest.h>
#include "settingsui/WarningLabel.h"
#include "syncui/PairingCodeText.h"

#include <QFile>
#include <QLabel>
#include <QTest>

namespace orvelo {
namespace {

using test::BackupPageWorld;
using test::SyncMachine;
using test::waitUntil;

// Two machines, unpaired at the start, with the page standing on the engine of `primary`; `backup`
// has no page and is driven through its engine and its operator's presenter. The roles come from
// who asks to pair, not from the member names. `world` refers to the engine of `primary`, so it is
// declared after it and destroyed first.
class BackupPageOnALink : public ::testing::Test {
protected:
    // Finds a candidate row by the text of its first label and returns its button. Hidden rows are
    // passed over, and the result is null until the machine is listed, so tests can wait on it.
    QAbstractButton* pairButtonOf(const QString& machine) {
        for (QWidget* row : world.page->findChildren<QWidget*>("candidate"))
            if (row->isVisibleTo(world.page.get()) && !row->findChildren<QLabel*>().isEmpty() &&
                row->findChildren<QLabel*>().front()->text() == machine)
                return row->findChild<QAbstractButton*>();
        return nullptr;
    }

    SyncMachine primary{QStringLiteral("Stage Left")};
    SyncMachine backup{QStringLiteral("Stage Right")};
    BackupPageWorld world{primary.engine};
};

TEST_F(BackupPageOnALink, TheSwitchStartsTheLinkAndThePageSaysWhereToDialIt) {
    // A made-up interface list, so the address shown does not depend on the computer running the
    // test.
    world.interfaces = {{"eth0", "10.1.2.3"}};
    world.open();
    EXPECT_EQ(world.text("localAddress"), "not listening");
    world.switchSync();
    // The port is bound some time after the switch, so it is waited for before the text is
    // compared.
    ASSERT_TRUE(waitUntil([&] { return primary.engine.localPort() != 0; }));
    EXPECT_TRUE(primary.engine.isEnabled());
    EXPECT_EQ(world.text("localAddress"), QStringLiteral("10.1.2.3 : %1").arg(primary.engine.localPort()));
    world.screenshot(QStringLiteral("backup-page-searching"));

    // Coming back to the tab with the same settings leaves the running link alone.
    const int browseStarts = primary.discovery->browseStarts;
    // Noted before reopening: a link that was restarted would have started browsing again.
    const quint16 port = primary.engine.localPort();
    world.reopen();
    // Nothing happening cannot be waited for, so a restart is given time to show before the counts
    // are compared.
    test::settle();
    EXPECT_EQ(primary.discovery->browseStarts, browseStarts);
    EXPECT_EQ(primary.engine.localPort(), port);

    // The same switch, now turning sync off; the other sections must go with it.
    world.switchSync();
    EXPECT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::disabled; }));
    EXPECT_EQ(world.sectionHeaders(), QStringList{"Primary / Backup"});
}

TEST_F(BackupPageOnALink, PairingWithAFoundMachineMakesThisOneThePrimary) {
    // Stored before the page opens, so opening it starts the link without the switch being
    // pressed.
    world.side.world.settings.syncEnabled.set(true);
    world.open();
    backup.enable();
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::searching; }));
    // Discovery is played by the test, but the port is the one `backup` really listens on, so the
    // pairing itself runs over loopback.
    primary.discovery->announce(
        {test::browseResult("Stage Right", backup.port(),
                            std::vector<std::pair<QString, QString>>{{"name", "Stage Right"}, {"build", "320"}})});
    ASSERT_TRUE(waitUntil([&] { return pairButtonOf("Stage Right") != nullptr; }));
    // The label keeps its text while hidden, so the next check proves it was hidden and not merely
    // emptied.
    EXPECT_FALSE(world.text("searching").isEmpty());
    EXPECT_FALSE(world.page->findChild<QLabel*>("searching")->isVisibleTo(world.page.get()));
    world.screenshot(QStringLiteral("backup-page-found"));

    // The press only sends the request; the link connects once the other operator has agreed.
    QTest::mouseClick(pairButtonOf("Stage Right"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked(); })) << "the other machine's operator is asked";
    backup.presenter.answer(true);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::connected; }));
    // The machine that asked becomes the Primary.
    EXPECT_EQ(primary.engine.pairing()->role, SyncRole::primary);
    // A DeckLink or AJA machine always fires at the shared deadline: no switch is offered.
    EXPECT_EQ(world.sectionHeaders(),
              (QStringList{"Primary / Backup", "Pairing", "Project settings", "—", "Safety", "Link health"}));
}

TEST_F(BackupPageOnALink, ConnectByAddressDialsTheTypedAddressAndPort) {
    world.side.world.settings.syncEnabled.set(true);
    world.open();
    backup.enable();
    QTest::keyClicks(world.field("manualHost"), "127.0.0.1");
    // Typing adds to what a field holds, so the port is emptied first.
    world.field("manualPort")->clear();
    // A leading plus is accepted: "+50000" dials port 50000.
    QTest::keyClicks(world.field("manualPort"), "+" + QString::number(backup.port()));
    // Each press hands the link a new attempt; the button stays for the next.
    QTest::mouseClick(world.button("Connect"), Qt::LeftButton);
    // Both ends are needed for the comparison below: the question on the other machine and the
    // code on this one.
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked() && primary.engine.pairingCode(); }));
    EXPECT_TRUE(world.button("Connect")->isEnabled());
    // This machine shows the code the other operator is asked to compare.
    EXPECT_EQ(world.text("pairingCode"), groupedPairingCode(backup.presenter.questions.back().code));
    EXPECT_TRUE(world.page->findChild<QLabel*>("pairingCode")->isVisibleTo(world.page.get()));
    world.screenshot(QStringLiteral("backup-page-awaiting-answer"));
    backup.presenter.answer(true);
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::connected; }));
    EXPECT_EQ(backup.engine.pairing()->role, SyncRole::backup);
    // The Backup may be connected before this side has stored its pairing, so the two are waited
    // for separately.
    ASSERT_TRUE(waitUntil([&] { return primary.engine.pairing().has_value(); }));
    EXPECT_EQ(world.sectionHeaders(),
              (QStringList{"Primary / Backup", "Pairing", "Project settings", "—", "Safety", "Link health"}));
    // The code is shown only while the other operator's answer is outstanding.
    EXPECT_FALSE(world.page->findChild<QLabel*>("pairingCode")->isVisibleTo(world.page.get()));
}

TEST_F(BackupPageOnALink, TheLinksFailureShowsUntilSyncIsSwitchedOff) {
    world.side.world.settings.syncEnabled.set(true);
    world.open();
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::searching; }));
    // The announcement has no "name" entry, and the row is then titled "ORVELO", not after the
    // announced service name.
    primary.discovery->announce({test::browseResult("Stage Right", 9, std::vector<std::pair<QString, QString>>{})});
    ASSERT_TRUE(waitUntil([&] { return pairButtonOf("ORVELO") != nullptr; })) << "a machine that gives no name";
    // The machine goes before the press reaches the link.
    QAbstractButton* pair = pairButtonOf("ORVELO");
    // The button was looked up first, and nothing waits between the withdrawal and the press, so
    // the row is still there to be pressed.
    primary.discovery->announce({});
    QTest::mouseClick(pair, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !primary.engine.lastError().isEmpty(); }));
    // The section headed "—" comes last only without a pairing; once paired, "Safety" and "Link
    // health" follow it.
    EXPECT_EQ(world.sectionHeaders().last(), "—");
    EXPECT_EQ(world.page->findChild<WarningLabel*>("linkError")->text(), "Peer disappeared — refresh and try again.");
    EXPECT_TRUE(world.page->findChild<WarningLabel*>("linkError")->isVisibleTo(world.page.get()));
    world.screenshot(QStringLiteral("backup-page-link-error"));

    // Switching the setting off hides the failure at once, with no wait for the link to stop.
    world.side.world.settings.syncEnabled.set(false);
    EXPECT_FALSE(world.page->findChild<WarningLabel*>("linkError")->isVisibleTo(world.page.get()));
}

TEST_F(BackupPageOnALink, AnUnreadablePairingFileShowsAndIsReplacedOnlyOnceTheOperatorAgrees) {
    {
        // Written before sync is switched on, so the link meets it as it starts. The block closes
        // the file, which puts the bytes on disk before anything reads them.
        QFile file(primary.store.url());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a pairing");
    }
    world.side.world.settings.syncEnabled.set(true);
    world.open();
    backup.enable();
    const auto notice = [&] { return world.page->findChild<WarningLabel*>("pairingFileProblem"); };
    ASSERT_TRUE(waitUntil([&] { return notice()->isVisibleTo(world.page.get()); }));
    // Only the beginning is compared; the rest is the reader's own detail about the bytes.
    EXPECT_TRUE(notice()->text().startsWith("The pairing file cannot be read: not a pairing record: "))
        << notice()->text().toStdString();
    world.screenshot(QStringLiteral("backup-page-pairing-file-unreadable"));

    QTest::keyClicks(world.field("manualHost"), "127.0.0.1");
    world.field("manualPort")->clear();
    QTest::keyClicks(world.field("manualPort"), QString::number(backup.port()));
    QTest::mouseClick(world.button("Connect"), Qt::LeftButton);
    // The question is raised by the press itself, before anything is dialled.
    ASSERT_EQ(world.confirmations.requests.size(), 1u);
    EXPECT_EQ(world.confirmations.requests[0].confirmText, "Replace and Pair");
    ASSERT_TRUE(world.confirmations.answer(false));
    // After a "no" there is no event to wait for, so time is given for a wrong dial to reach the
    // other machine; the link must still be searching.
    test::settle();
    EXPECT_FALSE(backup.presenter.isAsked());
    EXPECT_EQ(primary.engine.linkState(), SyncLinkState::searching);

    // The typed address is still in the fields, and the earlier refusal is not remembered: the
    // operator is asked again.
    QTest::mouseClick(world.button("Connect"), Qt::LeftButton);
    // answer() is false when no question is open, so this also proves that the second press asked.
    ASSERT_TRUE(world.confirmations.answer(true));
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked(); }));
    backup.presenter.answer(true);
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::connected; }));
    // The unreadable file has been replaced: what loads from it now is the pairing the engine
    // holds.
    EXPECT_EQ(primary.store.load(), primary.engine.pairing());
    // The notice may outlast the moment of connecting, so its going is waited for.
    ASSERT_TRUE(waitUntil([&] { return !notice()->isVisibleTo(world.page.get()); }));
}

TEST_F(BackupPageOnALink, WithoutADiscoveryServiceTheHeaderSaysSoUntilBrowsingWorks) {
    world.side.world.settings.syncEnabled.set(true);
    world.open();
    ASSERT_TRUE(waitUntil([&] { return primary.engine.linkState() == SyncLinkState::searching; }));
    const auto warning = [&] { return world.page->findChild<WarningLabel*>("localNetworkBlocked"); };
    // The label exists from the start and is only hidden, so a missing one is told apart from a
    // warning that is off.
    ASSERT_NE(warning(), nullptr);
    EXPECT_FALSE(warning()->isVisibleTo(world.page.get()));

    // As the discovery layer reports a machine where avahi-daemon does not run.
    primary.discovery->callbacks.browserStateChanged(SyncDiscovery::BrowserState::waiting,
                                                     QStringLiteral("avahi-daemon is not running"));
    // The reported state reaches the page by way of the engine, so the warning is waited for and
    // the engine's own flag checked after it.
    ASSERT_TRUE(waitUntil([&] { return warning()->isVisibleTo(world.page.get()); }));
    EXPECT_TRUE(primary.engine.localNetworkLikelyDenied());
    EXPECT_TRUE(warning()->text().startsWith("Local-network discovery is blocked.")) << warning()->text().toStdString();
    world.screenshot(QStringLiteral("backup-page-discovery-blocked"));

    // Browsing that works again clears the warning by itself; sync is not switched off and on.
    primary.discovery->callbacks.browserStateChanged(SyncDiscovery::BrowserState::ready, QString());
    ASSERT_TRUE(waitUntil([&] { return !warning()->isVisibleTo(world.page.get()); }));
    EXPECT_FALSE(primary.engine.localNetworkLikelyDenied());
}

}  // namespace
}  // namespace orvelo
