// The capsule and the lock on two machines paired over real sockets on loopback, each with
// its mirror: they follow as the link comes up, is lost and returns, and as the Backup
// follows its Primary or takes local control. With ORVELO_SCREENSHOT_DIR set the capsule is
// saved in each colour at interface scales 1.0 and 1.25 (see scripts/screenshot-syncui).

#include "../remote/Screenshots.h"
#include "../sync/engine/SyncMachine.h"
#include "../sync/mirror/MirrorWorld.h"
#include "SyncPairingOfRole.h"
#include "syncui/MirrorLock.h"
#include "syncui/SyncStatusPill.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/Tone.h"
#include "ui/ViewDimming.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvelo {
namespace {

using test::MirrorWorld;
using test::SyncMachine;
using test::waitUntil;

// One machine's window: the capsule at the end of a status bar and a group of controls
// under the lock.
struct MachineWindow {
    explicit MachineWindow(MirrorWorld& world)
        : pill(new SyncStatusPill(world.settings, world.engine, &bar)), controls(new QPushButton("Play", &window)),
          lock(new MirrorLock(controls, world.settings, world.engine, world.mirror)) {
        auto* barLayout = new QHBoxLayout(&bar);
        barLayout->addStretch(1);
        barLayout->addWidget(pill);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&bar);
        layout->addWidget(controls);
        window.resize(420, 90);
        // Shown only for the pictures: painting a window runs Qt's own image threads, which
        // the thread sanitizer cannot follow.
        if (!qEnvironmentVariableIsEmpty("ORVELO_SCREENSHOT_DIR")) window.show();
    }

    bool pillShown() const { return pill->isVisibleTo(&window); }

    QWidget window;
    QWidget bar{&window};
    SyncStatusPill* pill;
    QPushButton* controls;
    MirrorLock* lock;
};

void expectPill(const MachineWindow& view, const char* label, Tone tone, const char* help) {
    EXPECT_TRUE(view.pillShown());
    EXPECT_EQ(view.pill->label(), QString::fromUtf8(label));
    EXPECT_EQ(view.pill->color(), toneColor(tone));
    EXPECT_EQ(view.pill->toolTip(), QString::fromUtf8(help));
}

void expectLocked(const MachineWindow& view, bool locked) {
    EXPECT_EQ(view.lock->locked(), locked);
    EXPECT_EQ(view.controls->isEnabled(), !locked);
    EXPECT_DOUBLE_EQ(dimmedOpacity(view.controls), locked ? kMirrorLockOpacity : 1.0);
}

TEST(SyncStatusPillOnALink, PillAndLockFollowTheLinkAsItComesUpIsLostAndReturns) {
    // The application's look, for the pictures.
    applyDarkAppearance(*static_cast<QApplication*>(QCoreApplication::instance()));
    SyncMachine primaryMachine(QStringLiteral("Primary"));
    SyncMachine backupMachine(QStringLiteral("Backup"));
    primaryMachine.pairWith(backupMachine);
    ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.linkState() == SyncLinkState::connected; }));
    MirrorWorld primary(primaryMachine.engine);
    MirrorWorld backup(backupMachine.engine);
    primary.attach();
    backup.attach();
    MachineWindow primaryView(primary);
    MachineWindow backupView(backup);
    EXPECT_FALSE(primaryView.pillShown()) << "paired, sync switched off: no capsule";
    EXPECT_FALSE(backupView.pillShown());
    backup.mirror.setLocalControl(false);
    expectLocked(backupView, false);  // whatever the other inputs say

    primary.settings.syncEnabled.set(true);
    backup.settings.syncEnabled.set(true);
    expectPill(primaryView, "BACKUP ACTIVE. THIS IS PRIMARY", Tone::green,
               "Backup machine 'Backup' — linked and mirroring");
    expectPill(backupView, "BACKUP ACTIVE. THIS IS BACKUP", Tone::green,
               "This machine mirrors Primary 'Primary'. Controls are on the Primary.");
    expectLocked(backupView, true);
    expectLocked(primaryView, false);
    test::saveScreenshotIfAsked(backupView.window, QStringLiteral("sync-pill-green"));

    // Taking local control: the capsule stays, the controls take input again.
    backup.mirror.setLocalControl(true);
    expectPill(backupView, "BACKUP ACTIVE. THIS IS BACKUP", Tone::green,
               "This machine mirrors Primary 'Primary'. Controls are on the Primary.");
    expectLocked(backupView, false);
    // The Primary asks it to follow again, over the link.
    primary.mirror.requestMirrorFromPrimary();
    ASSERT_TRUE(waitUntil([&] { return backupView.lock->locked(); }));
    expectLocked(backupView, true);

    // The Primary goes away: the Backup's link is lost and its controls are freed.
    ASSERT_TRUE(primaryMachine.goOffline(backupMachine));
    ASSERT_TRUE(waitUntil([&] { return backup.mirror.localControl(); }));
    expectPill(backupView, "PRIMARY LOST", Tone::red,
               "This machine mirrors Primary 'Primary'. Controls are on the Primary.");
    expectLocked(backupView, false);
    expectPill(primaryView, "BACKUP…", Tone::orange, "Backup machine 'Backup' — not connected");
    test::saveScreenshotIfAsked(backupView.window, QStringLiteral("sync-pill-red"));
    test::saveScreenshotIfAsked(primaryView.window, QStringLiteral("sync-pill-orange"));
    appFontScale(&primaryView.window, UIFontScale::x1_25);
    test::saveScreenshotIfAsked(primaryView.window, QStringLiteral("sync-pill-orange-125"));

    // It returns: the link is up again, the Backup stays on local control until it rejoins.
    primaryMachine.enable();
    ASSERT_TRUE(waitUntil([&] { return backupMachine.engine.linkState() == SyncLinkState::connected; }));
    ASSERT_TRUE(waitUntil([&] { return primaryMachine.engine.linkState() == SyncLinkState::connected; }));
    expectPill(backupView, "BACKUP ACTIVE. THIS IS BACKUP", Tone::green,
               "This machine mirrors Primary 'Primary'. Controls are on the Primary.");
    expectPill(primaryView, "BACKUP ACTIVE. THIS IS PRIMARY", Tone::green,
               "Backup machine 'Backup' — linked and mirroring");
    expectLocked(backupView, false);
    backup.mirror.setLocalControl(false);
    expectLocked(backupView, true);
    appFontScale(&backupView.window, UIFontScale::x1_25);
    test::saveScreenshotIfAsked(backupView.window, QStringLiteral("sync-pill-green-125"));

    // Sync switched off on the Backup: no capsule and no lock.
    backup.settings.syncEnabled.set(false);
    EXPECT_FALSE(backupView.pillShown());
    expectLocked(backupView, false);
}

// The link state is the test's (no link thread) for the states a pair cannot be held in.
TEST(SyncStatusPillOnALink, UnpairedThereIsNoPillAndNoLockWhateverTheLinkSays) {
    MirrorWorld world(SyncRole::backup);
    world.settings.syncEnabled.set(true);
    MachineWindow view(world);
    world.linkUp();
    world.mirror.setLocalControl(false);
    expectLocked(view, true);
    world.engine.setPairing(std::nullopt);
    EXPECT_FALSE(view.pillShown());
    EXPECT_TRUE(view.pill->label().isEmpty());
    expectLocked(view, false);
    world.engine.setPairing(test::pairingOfRole(SyncRole::primary));
    expectPill(view, "BACKUP ACTIVE. THIS IS PRIMARY", Tone::green, "Backup machine 'Peer Mac' — linked and mirroring");
    expectLocked(view, false);
}

TEST(MirrorLockDimming, ComposesWithAnotherDimOfTheSameControls) {
    MirrorWorld world(SyncRole::backup);
    world.settings.syncEnabled.set(true);
    MachineWindow view(world);
    setDimmed(view.controls, "no current row", true, 0.4);
    world.linkUp();
    world.mirror.setLocalControl(false);
    EXPECT_FALSE(view.controls->isEnabled());
    EXPECT_DOUBLE_EQ(dimmedOpacity(view.controls), 0.4 * kMirrorLockOpacity) << "the opacities multiply";
    // The other dim lifts: the lock still holds.
    setDimmed(view.controls, "no current row", false, 0.4);
    EXPECT_FALSE(view.controls->isEnabled());
    EXPECT_DOUBLE_EQ(dimmedOpacity(view.controls), kMirrorLockOpacity);
    // The lock lifts under another dim: the controls stay disabled at that dim's opacity.
    setDimmed(view.controls, "no current row", true, 0.4);
    world.mirror.setLocalControl(true);
    EXPECT_FALSE(view.controls->isEnabled());
    EXPECT_DOUBLE_EQ(dimmedOpacity(view.controls), 0.4);
    setDimmed(view.controls, "no current row", false, 0.4);
    EXPECT_TRUE(view.controls->isEnabled());
    EXPECT_EQ(view.controls->graphicsEffect(), nullptr) << "no effect left on an undimmed view";
    // A fade that leaves input alone does not free controls the lock holds.
    world.mirror.setLocalControl(false);
    setFaded(view.controls, "not editable", true, 0.5);
    setFaded(view.controls, "not editable", false, 0.5);
    EXPECT_FALSE(view.controls->isEnabled());
}

}  // namespace
}  // namespace orvelo
