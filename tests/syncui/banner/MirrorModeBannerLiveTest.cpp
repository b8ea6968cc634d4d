// The banner over two machines on a real link on loopback: it follows the link as it comes
// up, is lost and returns, on both sides; a Backup restarted mid-show coming back by itself,
// still paired, as the setup guide tells the operator; the notice bar after the peer unpaired, with the
// peer advertised again or not, dismissed, and without a kept pairing; and "Unpair" and
// "Re-Pair" acting on the real link.

#include "BannerWorld.h"
#include "FreeLoopbackPort.h"

#include "engine/SyncMachine.h"
#include "syncui/BackupSetupGuideContent.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <algorithm>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::BannerWorld;
using test::SyncMachine;
using test::waitUntil;
using Txt = std::vector<std::pair<QString, QString>>;

const QString kPrimaryLost = QStringLiteral("PRIMARY LINK LOST — running independently. Controls are unlocked.");
const QString kBackupLost = QStringLiteral("BACKUP LINK LOST — commands are not mirrored");

TEST(MirrorModeBannerLive, FollowsTheLinkComingUpLostAndBack) {
    SyncMachine primaryMachine(QStringLiteral("Stage Left"));
    SyncMachine backupMachine(QStringLiteral("Stage Right"));
    BannerWorld primary(primaryMachine.engine);
    BannerWorld backup(backupMachine.engine);
    EXPECT_EQ(backup.banner->shownBar(), MirrorBar::nothing);
    EXPECT_EQ(primary.banner->shownBar(), MirrorBar::nothing);

    primaryMachine.pairWith(backupMachine);
    primary.world.attach();
    backup.world.attach();
    backup.world.mirror.pairingEstablished();
    QCoreApplication::processEvents();
    ASSERT_EQ(backupMachine.engine.linkState(), SyncLinkState::connected);
    EXPECT_EQ(backup.banner->shownText(), "LOCAL CONTROL");
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary"}));
    EXPECT_EQ(primary.banner->shownText(), "LOCAL CONTROL");
    EXPECT_EQ(primary.buttonLabels(), (QStringList{"Mirror to Backup"}));

    ASSERT_TRUE(backup.click("Mirror from Primary"));
    EXPECT_EQ(backup.banner->shownText(), "MIRRORING FROM Stage Left");

    // The Primary goes away: the Backup unlocks at once and may rejoin.
    ASSERT_TRUE(primaryMachine.goOffline(backupMachine));
    EXPECT_EQ(backup.banner->shownText(), kPrimaryLost);
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary", "Unpair"}));
    EXPECT_TRUE(backup.world.mirror.rejoinPending());
    EXPECT_EQ(primary.banner->shownText(), kBackupLost);

    // It comes back and dials its Backup.
    primaryMachine.enable();
    ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.linkState() == SyncLinkState::connected; }));
    EXPECT_EQ(backup.banner->shownText(), "Primary is back — follow it again?");
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary", "Stay independent"}));
    ASSERT_TRUE(waitUntil([&] { return primaryMachine.engine.linkState() == SyncLinkState::connected; }));
    EXPECT_EQ(primary.banner->shownText(), "LOCAL CONTROL");

    ASSERT_TRUE(backup.click("Mirror from Primary"));
    EXPECT_EQ(backup.banner->shownText(), "MIRRORING FROM Stage Left");
}

// What the setup guide tells an operator whose Backup rebooted is what the link and the bars do.
TEST(MirrorModeBannerLive, ABackupRestartedMidShowComesBackByItselfAsTheGuideSays) {
    const auto rebootAnswer = std::find_if(setupTroubleshooting().begin(), setupTroubleshooting().end(),
                                           [](const SetupQuestion& q) { return q.question.contains("rebooted"); });
    ASSERT_NE(rebootAnswer, setupTroubleshooting().end());
    const QString& answer = rebootAnswer->answer;

    const quint16 backupPort = test::freeLoopbackPort();
    SyncMachine primaryMachine(QStringLiteral("Stage Left"));
    BannerWorld primary(primaryMachine.engine);
    auto backupMachine = std::make_unique<SyncMachine>(QStringLiteral("Stage Right"), backupPort);
    primaryMachine.pairWith(*backupMachine);
    primary.world.attach();
    const std::optional<SyncPairing> backupRecord = backupMachine->store.load();
    ASSERT_TRUE(backupRecord.has_value());
    const QString backupID = backupMachine->store.localMachineID();

    // The Backup goes down and stays away for longer than the loss grace.
    backupMachine.reset();
    ASSERT_TRUE(waitUntil([&] { return primaryMachine.engine.linkState() != SyncLinkState::connected; }));
    primaryMachine.advance(15s);
    EXPECT_TRUE(primaryMachine.engine.pairing().has_value()) << "the pairing survives the outage";
    EXPECT_EQ(primary.banner->shownBar(), MirrorBar::banner);
    EXPECT_EQ(primary.banner->shownText(), kBackupLost);
    EXPECT_TRUE(primary.buttonLabels().isEmpty()) << "nothing to click: no Pair button";
    EXPECT_TRUE(answer.contains("\"" + kBackupLost + "\"")) << answer.toStdString();
    EXPECT_FALSE(answer.contains("unpairs")) << answer.toStdString();

    // It starts again, with its pairing file and its listener where it was.
    SyncMachine restarted(QStringLiteral("Stage Right"), backupPort);
    restarted.defaults.setString(SyncPairingStore::machineIDKeyFor(1), backupID);
    ASSERT_TRUE(restarted.store.save(*backupRecord));
    BannerWorld backup(restarted.engine);
    backup.world.attach();
    restarted.enable();
    // The Primary calls again at least every 8 s: nobody clicks anything.
    for (int step = 0; step < 40 && restarted.engine.linkState() != SyncLinkState::connected; ++step)
        test::advanceBoth(primaryMachine, restarted, 500ms);
    ASSERT_TRUE(waitUntil([&] {
        return primaryMachine.engine.linkState() == SyncLinkState::connected &&
               restarted.engine.linkState() == SyncLinkState::connected;
    }));
    EXPECT_EQ(primaryMachine.engine.pairing()->roleEpoch, 1);
    EXPECT_EQ(backup.banner->shownText(), "MIRRORING FROM Stage Left");
    EXPECT_TRUE(answer.contains("\"MIRRORING FROM\"")) << answer.toStdString();
    EXPECT_NE(primary.banner->shownText(), kBackupLost);
    // A Backup that only lost the network asks to follow again (the case above).
    EXPECT_TRUE(answer.contains("\"Primary is back — follow it again?\": click Mirror from Primary"))
        << answer.toStdString();
}

TEST(MirrorModeBannerLive, UnpairWhileTheLinkIsDownEndsThePairingHere) {
    SyncMachine primaryMachine(QStringLiteral("Stage Left"));
    SyncMachine backupMachine(QStringLiteral("Stage Right"));
    primaryMachine.pairWith(backupMachine);
    BannerWorld backup(backupMachine.engine);
    backup.world.attach();
    ASSERT_TRUE(primaryMachine.goOffline(backupMachine));
    ASSERT_EQ(backup.banner->shownText(), kPrimaryLost);

    ASSERT_TRUE(backup.click("Unpair"));
    backupMachine.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return !backupMachine.engine.pairing(); }));
    // A local unpair leaves no notice: nothing shows.
    EXPECT_EQ(backup.banner->shownBar(), MirrorBar::nothing);
    EXPECT_TRUE(backup.banner->isHidden());
    EXPECT_FALSE(backupMachine.store.load());
}

TEST(MirrorModeBannerLive, TheNoticeBarAfterThePeerUnpaired) {
    SyncMachine primaryMachine(QStringLiteral("Stage Left"));
    SyncMachine backupMachine(QStringLiteral("Stage Right"));
    primaryMachine.pairWith(backupMachine);
    BannerWorld backup(backupMachine.engine);
    const auto kept = backupMachine.store.load();

    primaryMachine.engine.unpair();
    primaryMachine.advance(300ms);
    ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.lostPeer().has_value(); }));
    MirrorModeBanner& banner = *backup.banner;
    EXPECT_EQ(banner.shownBar(), MirrorBar::notice);
    EXPECT_EQ(banner.shownText(), "Primary “Stage Left” disconnected — Re-Pair to reconnect");
    EXPECT_EQ(banner.stateColor(), QColor(255, 69, 58));
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Re-Pair", "Dismiss"}));
    test::screenshotBanner(banner, QStringLiteral("banner-notice-disconnected"));

    // The peer is advertised again, then drops out.
    backupMachine.discovery->announce(
        {test::browseResult("Stage Left", primaryMachine.port(), Txt{{"name", "Stage Left"}, {"id", "P"}})});
    ASSERT_TRUE(waitUntil([&] { return !backupMachine.engine.candidates().isEmpty(); }));
    EXPECT_EQ(banner.shownText(), "Primary “Stage Left” is back — reconnect?");
    test::screenshotBanner(banner, QStringLiteral("banner-notice-back"));
    backupMachine.discovery->announce({});
    ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.candidates().isEmpty(); }));
    EXPECT_EQ(banner.shownText(), "Primary “Stage Left” disconnected — Re-Pair to reconnect");

    // Re-Pair restores the kept pairing: the banner is back.
    ASSERT_TRUE(backup.click("Re-Pair"));
    ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.pairing().has_value(); }));
    EXPECT_EQ(backupMachine.engine.pairing(), kept);
    EXPECT_EQ(banner.shownBar(), MirrorBar::banner);
}

// The Backup's link after its Primary unpaired it.
class PeerUnpaired : public ::testing::Test {
protected:
    void SetUp() override {
        primaryMachine.pairWith(backupMachine);
        primaryMachine.engine.unpair();
        primaryMachine.advance(300ms);
        ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.lostPeer().has_value(); }));
    }

    SyncMachine primaryMachine{QStringLiteral("Stage Left")};
    SyncMachine backupMachine{QStringLiteral("Stage Right")};
    BannerWorld backup{backupMachine.engine};
};

TEST_F(PeerUnpaired, DismissClearsTheNotice) {
    ASSERT_TRUE(backup.click("Dismiss"));
    ASSERT_TRUE(waitUntil([&] { return !backupMachine.engine.lostNotice(); }));
    EXPECT_FALSE(backupMachine.engine.lostPeer());
    EXPECT_EQ(backup.banner->shownBar(), MirrorBar::nothing);
    EXPECT_TRUE(backup.banner->isHidden());
}

TEST_F(PeerUnpaired, WithoutAKeptPairingTheNoticeOffersPair) {
    // Sync switched off and on again: the record is gone, the notice stays.
    backupMachine.engine.configure(false, {});
    ASSERT_TRUE(waitUntil([&] { return !backupMachine.engine.lostPeer(); }));
    backupMachine.engine.configure(true, {});
    test::settle();
    MirrorModeBanner& banner = *backup.banner;
    EXPECT_EQ(banner.shownBar(), MirrorBar::notice);
    EXPECT_EQ(banner.shownText(), "Unpaired by Stage Left");
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Pair"}));
    test::screenshotBanner(banner, QStringLiteral("banner-notice-unpaired"));
    ASSERT_TRUE(backup.click("Pair"));
    EXPECT_EQ(backup.navigation.requestedTab(), SettingsTab::backup);
    EXPECT_EQ(backup.settingsOpened, 1);

    // Sync off in the settings: no bar at all.
    backup.world.settings.syncEnabled.set(false);
    EXPECT_EQ(banner.shownBar(), MirrorBar::nothing);
}

}  // namespace
}  // namespace orvelo
