// The banner over a real mirror whose link state the test sets: each state row as shown
// (title, colour, buttons), the buttons' actions on the mirror and the link, the title's
// way to Settings, the Backup's attention text, and when neither bar shows.

#include "BannerWorld.h"

#include "log/Log.h"
#include "settingsui/StatusDot.h"
#include "settingsui/UnavailabilityBadge.h"
#include "syncui/BannerTitleButton.h"
#include "syncui/HoldButton.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::BannerWorld;

// The same text is expected before the first link after launch and after a link that was lost.
const QString kLost = QStringLiteral("PRIMARY LINK LOST — running independently. Controls are unlocked.");

QColor gray() { return {142, 142, 147}; }

// The hold is measured on the world's own time, which moves only when advanced, so the test does
// not wait. The time has to move between press and release; 2 s completes a hold and 1 s is half
// of one.
void hold(QAbstractButton* button, BannerWorld& side, std::chrono::milliseconds duration) {
    QTest::mousePress(button, Qt::LeftButton);
    side.world.time.advance(duration);
    QTest::mouseRelease(button, Qt::LeftButton);
}

// One banner is led through the states in sequence, each step starting from what the last one left
// in the mirror. Moving or removing a step changes what the later ones see.
TEST(MirrorModeBanner, TheBackupsRowsAsTheMirrorMovesThroughThem) {
    BannerWorld backup(SyncRole::backup);
    MirrorModeBanner& banner = *backup.banner;
    // A stored pairing after launch, link still searching.
    backup.world.engine.setLinkState(SyncLinkState::searching);
    // A pairing is enough for the banner to show; a link that is still searching counts as lost.
    EXPECT_EQ(banner.shownBar(), MirrorBar::banner);
    EXPECT_EQ(banner.shownText(), kLost);
    EXPECT_EQ(banner.stateColor(), failureRed());
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary", "Unpair"}));
    // The label is the same as on the working button, so the enabled state has to be checked
    // separately.
    EXPECT_FALSE(backup.button("Mirror from Primary")->isEnabled());
    backup.screenshot("banner-backup-link-lost");

    // The link is up; a new pair starts under local control.
    backup.world.linkUp();
    backup.world.mirror.pairingEstablished();
    // Lets events still in the queue run before the mirror and the banner are read.
    QCoreApplication::processEvents();
    // An assert, because the click below proves something only if it starts from local control.
    ASSERT_TRUE(backup.world.mirror.localControl());
    EXPECT_EQ(banner.shownText(), "LOCAL CONTROL");
    EXPECT_EQ(banner.stateColor(), gray());
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary"}));
    backup.screenshot("banner-backup-local-control");

    ASSERT_TRUE(backup.click("Mirror from Primary"));
    EXPECT_FALSE(backup.world.mirror.localControl());
    EXPECT_EQ(banner.shownText(), "MIRRORING FROM Peer Mac");
    EXPECT_EQ(banner.stateColor(), attentionOrange());
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Take Local Control (hold)"}));
    // Confirms the real type, on which the static casts to HoldButton further down rely.
    EXPECT_NE(qobject_cast<HoldButton*>(backup.button("Take Local Control (hold)")), nullptr);
    backup.screenshot("banner-backup-following");
    // Halfway through the hold: the face half filled, nothing done yet.
    QAbstractButton* take = backup.button("Take Local Control (hold)");
    QTest::mousePress(take, Qt::LeftButton);
    backup.world.time.advance(1s);
    // 1 s of the 2 s hold gives 0.5.
    EXPECT_DOUBLE_EQ(static_cast<HoldButton*>(take)->progress(), 0.5);
    EXPECT_FALSE(backup.world.mirror.localControl());
    backup.screenshot("banner-backup-holding");
    // Letting go early cancels the hold: the progress falls back to 0 and the Backup goes on
    // following.
    QTest::mouseRelease(take, Qt::LeftButton);
    EXPECT_EQ(static_cast<HoldButton*>(take)->progress(), 0);

    // A blocked clip does not end following. The title gains a suffix, while the colour stays that
    // of following.
    backup.world.mirror.setFollowBlocked(QStringLiteral("Intro.mov"));
    EXPECT_EQ(banner.shownText(), "MIRRORING FROM Peer Mac — ⚠ can't follow: Intro.mov is offline");
    EXPECT_EQ(banner.stateColor(), attentionOrange());
    backup.screenshot("banner-backup-following-blocked");

    // Losing the link while following unlocks the Backup and remembers it may rejoin.
    backup.world.linkDown();
    ASSERT_TRUE(backup.world.mirror.rejoinPending());
    EXPECT_EQ(banner.shownText(), kLost);
    EXPECT_EQ(banner.stateColor(), failureRed());

    // The returning link does not resume following by itself; the operator has to answer the
    // question first.
    backup.world.linkUp();
    EXPECT_EQ(banner.shownText(), "Primary is back — follow it again?");
    EXPECT_EQ(banner.stateColor(), gray());
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary", "Stay independent"}));
    // Prominence sets this button apart from the plain one shown under local control, whose label
    // is the same.
    EXPECT_TRUE(static_cast<BarButton*>(backup.button("Mirror from Primary"))->isProminent());
    backup.screenshot("banner-backup-rejoin");

    // Declining drops the pending rejoin and keeps the local control the Backup got when the link
    // went down.
    ASSERT_TRUE(backup.click("Stay independent"));
    EXPECT_FALSE(backup.world.mirror.rejoinPending());
    EXPECT_TRUE(backup.world.mirror.localControl());
    EXPECT_EQ(banner.shownText(), "LOCAL CONTROL");
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Mirror from Primary"}));

    // Back to following, then the hold takes local control and says so in the log.
    ASSERT_TRUE(backup.click("Mirror from Primary"));
    // Created before the hold so that it is there when the line is logged.
    log::Recorder log;
    hold(backup.button("Take Local Control (hold)"), backup, 2s);
    EXPECT_TRUE(backup.world.mirror.localControl());
    EXPECT_TRUE(log.contains("[SYNC-MIRROR] Take Local Control"));
    EXPECT_EQ(banner.shownText(), "LOCAL CONTROL");
}

// The other answer to the question: following again also has to clear the pending rejoin, or a
// later state would still ask.
TEST(MirrorModeBanner, TheRejoinQuestionAnsweredByFollowing) {
    BannerWorld backup(SyncRole::backup);
    backup.following();
    backup.world.linkDown();
    backup.world.linkUp();
    ASSERT_EQ(backup.banner->shownText(), "Primary is back — follow it again?");
    ASSERT_TRUE(backup.click("Mirror from Primary"));
    EXPECT_FALSE(backup.world.mirror.localControl());
    EXPECT_FALSE(backup.world.mirror.rejoinPending());
    EXPECT_EQ(backup.banner->shownText(), "MIRRORING FROM Peer Mac");
}

// After the loss the mirror is under local control with a rejoin pending. A click that got through
// would start following and change both, so finding both unchanged shows that it had no effect.
TEST(MirrorModeBanner, TheDisabledMirrorButtonDoesNothing) {
    BannerWorld backup(SyncRole::backup);
    backup.following();
    backup.world.linkDown();
    QAbstractButton* mirror = backup.button("Mirror from Primary");
    ASSERT_NE(mirror, nullptr);
    // Sent straight to the widget, which is disabled, so Qt does not turn it into a click.
    QTest::mouseClick(mirror, Qt::LeftButton);
    EXPECT_TRUE(backup.world.mirror.localControl());
    EXPECT_TRUE(backup.world.mirror.rejoinPending());
}

TEST(MirrorModeBanner, ThePrimarysRowsAndRequests) {
    BannerWorld primary(SyncRole::primary);
    MirrorModeBanner& banner = *primary.banner;
    // The peer's build decides whether a mirror request is sent: with 320 it goes out, with 166
    // further down it is refused.
    primary.world.engine.setPeerBuild(320);
    EXPECT_EQ(banner.shownText(), "BACKUP LINK LOST — commands are not mirrored");
    EXPECT_EQ(banner.stateColor(), failureRed());
    // While the link is down the Primary has nothing to offer, unlike the Backup, which still
    // shows "Unpair".
    EXPECT_TRUE(primary.buttonLabels().isEmpty());
    primary.screenshot("banner-primary-link-lost");

    primary.world.linkUp();
    EXPECT_EQ(banner.shownText(), "LOCAL CONTROL");
    EXPECT_EQ(banner.stateColor(), gray());
    EXPECT_EQ(primary.buttonLabels(), (QStringList{"Mirror to Backup"}));
    primary.screenshot("banner-primary-local-control");

    // The request only goes out; the banner waits for the Backup's heartbeat.
    primary.world.sent.clear();
    ASSERT_TRUE(primary.click("Mirror to Backup"));
    ASSERT_EQ(primary.world.sent.size(), 1u);
    const auto* asked = std::get_if<SyncMessage::MirrorControl>(&primary.world.sent[0].payload);
    // The pointer is null if the payload is of another type, so this has to stop the test before
    // the pointer is used.
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->follow);
    EXPECT_EQ(banner.shownText(), "LOCAL CONTROL");

    // Stands for the Backup's own report; this, not the request, is what turns the title and the
    // button.
    primary.world.engine.setPeerMirroring(true);
    EXPECT_EQ(banner.shownText(), "MIRRORING TO Peer Mac");
    EXPECT_EQ(banner.stateColor(), liveGreen());
    EXPECT_EQ(primary.buttonLabels(), (QStringList{"Stop Mirroring (hold)"}));
    primary.screenshot("banner-primary-mirroring");

    primary.world.sent.clear();
    hold(primary.button("Stop Mirroring (hold)"), primary, 2s);
    ASSERT_EQ(primary.world.sent.size(), 1u);
    // Fetched anew, since clearing the list above left the earlier pointer without its message.
    asked = std::get_if<SyncMessage::MirrorControl>(&primary.world.sent[0].payload);
    ASSERT_NE(asked, nullptr);
    EXPECT_FALSE(asked->follow);

    // A Backup too old for mirror control: a log line, nothing sent, the banner as it was.
    primary.world.engine.setPeerBuild(166);
    // The peer's mirroring was not set back after the stop request, so the banner still shows
    // mirroring and the Stop button is there to be held again.
    primary.world.sent.clear();
    log::Recorder log;
    hold(primary.button("Stop Mirroring (hold)"), primary, 2s);
    EXPECT_TRUE(primary.world.sent.empty());
    EXPECT_TRUE(log.contains("[SYNC-RELAY] peer build too old for mirrorControl — update it"));
    EXPECT_EQ(banner.shownText(), "MIRRORING TO Peer Mac");
}

// With the setting off, both buttons lose the suffix in their label and act on a plain click. The
// Backup and the Primary are tried in turn because each has its own hold button.
TEST(MirrorModeBanner, HoldToConfirmOffMakesBothHoldButtonsPlainClicks) {
    BannerWorld backup(SyncRole::backup);
    backup.world.settings.syncHoldToConfirm.set(false);
    backup.following();
    EXPECT_EQ(backup.buttonLabels(), (QStringList{"Take Local Control"}));
    ASSERT_TRUE(backup.click("Take Local Control"));
    EXPECT_TRUE(backup.world.mirror.localControl());

    BannerWorld primary(SyncRole::primary);
    primary.world.settings.syncHoldToConfirm.set(false);
    primary.world.engine.setPeerBuild(320);
    primary.world.linkUp();
    primary.world.engine.setPeerMirroring(true);
    EXPECT_EQ(primary.buttonLabels(), (QStringList{"Stop Mirroring"}));
    // Leaves only what the click sends to be counted.
    primary.world.sent.clear();
    ASSERT_TRUE(primary.click("Stop Mirroring"));
    EXPECT_EQ(primary.world.sent.size(), 1u);
    // Switched back on while shown: the label and the hold return.
    primary.world.settings.syncHoldToConfirm.set(true);
    EXPECT_EQ(primary.buttonLabels(), (QStringList{"Stop Mirroring (hold)"}));
}

TEST(MirrorModeBanner, TheTitleOpensSettingsOnTheBackupTab) {
    BannerWorld backup(SyncRole::backup);
    backup.following();
    BannerTitleButton* title = backup.banner->titleButton();
    EXPECT_EQ(title->toolTip(), "Open Settings → Backup");
    // Aims at the middle of the title label itself, not of the whole title button, which also
    // holds the attention text.
    QTest::mouseClick(title, Qt::LeftButton, {}, title->title()->geometry().center());
    EXPECT_EQ(backup.navigation.requestedTab(), SettingsTab::backup);
    // The count shows that one click opened Settings exactly once.
    EXPECT_EQ(backup.settingsOpened, 1);
}

// Both roles get the same remote settings and the same three entries in the report, so the hidden
// text on the Primary comes from its role and not from an empty list.
TEST(MirrorModeBanner, TheAttentionTextOnTheBackupOnly) {
    for (SyncRole role : {SyncRole::backup, SyncRole::primary}) {
        BannerWorld side(role);
        side.world.linkUp();
        // Set before the remote settings are applied, so that it is in place when they are
        // handled.
        side.world.settingsSync.setPairedBackupCheck([] { return true; });
        ProjectSettings remote;
        remote.values.insert(QStringLiteral("appSettings.osc.sendRate"),
                             SettingValue::ofString(QStringLiteral("hz240")));
        remote.values.insert(QStringLiteral("appSettings.tc.ltcLevelDB"), SettingValue::ofInt(-12));
        remote.values.insert(QStringLiteral("appSettings.countdown.baseColor"), SettingValue::ofBool(false));
        side.world.settingsSync.applyRemote(remote);
        const QStringList attention = side.world.settingsSync.report().attention;
        // Makes sure that the three values above did end up in the report; without this the
        // Primary's half would pass for the wrong reason.
        ASSERT_EQ(attention.size(), 3);
        QLabel* text = side.banner->titleButton()->attention();
        if (role == SyncRole::backup) {
            EXPECT_FALSE(text->isHidden());
            EXPECT_EQ(text->text(), "⚠ 3 setting(s) need attention — Settings → Backup");
            EXPECT_EQ(text->toolTip(), attention.join('\n'));
            // Three names on separate lines need two line breaks.
            EXPECT_EQ(text->toolTip().count('\n'), 2);
            side.screenshot("banner-backup-attention");
        } else {
            EXPECT_TRUE(text->isHidden());
        }
    }
}

// Sync is switched off while the Backup is following, so the banner has to go although the pairing
// and the link are still there.
TEST(MirrorModeBanner, NothingShowsWithSyncOffWhateverTheLink) {
    BannerWorld backup(SyncRole::backup);
    backup.following();
    ASSERT_FALSE(backup.banner->isHidden());
    backup.world.settings.syncEnabled.set(false);
    EXPECT_EQ(backup.banner->shownBar(), MirrorBar::nothing);
    EXPECT_TRUE(backup.banner->isHidden());
    // A lost link would normally turn the banner red; with sync off it must not bring the bar
    // back.
    backup.world.linkDown();
    EXPECT_TRUE(backup.banner->isHidden());
    // The pairing outlasted the switch, so the banner returns at once, and with the loss that
    // happened while it was hidden, not with the following state it showed before.
    backup.world.settings.syncEnabled.set(true);
    EXPECT_FALSE(backup.banner->isHidden());
    EXPECT_EQ(backup.banner->shownText(), kLost);

    // Unpaired without a notice: nothing either.
    backup.world.engine.setPairing(std::nullopt);
    EXPECT_TRUE(backup.banner->isHidden());
}

}  // namespace
}  // namespace orvelo
