/*
 * Sets up a mirror-mode banner over one machine's world and lets a test operate it as an operator
 * would. Both constructors end in build(), which turns sync on and creates the banner from
 * services(). Buttons are found by their label among those the banner currently shows, and clicks
 * go through that same lookup.
 */
#include "BannerWorld.h"

#include "../ScaledScreenshot.h"

#include <QTest>

namespace orvelo::test {

BannerWorld::BannerWorld(SyncRole role) : world(role) { build(); }

BannerWorld::BannerWorld(SyncEngine& startedLink) : world(startedLink) { build(); }

void BannerWorld::build() {
    // Sync is switched on first, so the banner is created with it already on.
    world.settings.syncEnabled.set(true);
    banner = std::make_unique<MirrorModeBanner>(services());
    banner->resize(1280, banner->sizeHint().height());
}

MirrorModeBannerServices BannerWorld::services() {
    // The banner refers to this object's members, and openSettings captures this. The header
    // declares banner last, so it is destroyed before them.
    return {
        .settings = world.settings,
        .engine = world.engine,
        .mirror = world.mirror,
        .media = media,
        .settingsSync = world.settingsSync,
        .navigation = navigation,
        .openSettings = [this] { ++settingsOpened; },
    };
}

QStringList BannerWorld::buttonLabels() const {
    QStringList labels;
    for (QAbstractButton* shown : banner->buttons()) labels.append(shown->text());
    return labels;
}

QAbstractButton* BannerWorld::button(const QString& label) const {
    for (QAbstractButton* shown : banner->buttons())
        if (shown->text() == label) return shown;
    return nullptr;
}

bool BannerWorld::click(const QString& label) const {
    QAbstractButton* found = button(label);
    if (!found) return false;
    // True means that the click was sent, not that an action ran: a hold-to-confirm button ignores
    // a short click.
    QTest::mouseClick(found, Qt::LeftButton);
    return true;
}

void BannerWorld::screenshot(const QString& name) { screenshotBanner(*banner, name); }

void screenshotBanner(MirrorModeBanner& banner, const QString& name) { screenshotAtBothScales(banner, name, 1280); }

// Together with the sync setting from build(), this meets the mirror lock's conditions on a paired
// Backup.
void BannerWorld::following() {
    world.linkUp();
    world.mirror.setRejoinPending(false);
    world.mirror.setLocalControl(false);
}

}  // namespace orvelo::test
