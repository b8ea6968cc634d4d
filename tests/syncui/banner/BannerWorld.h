#pragma once

// One machine's mirror-mode banner over a real mirror, media service, settings navigation
// and settings-sync report; the link's published state is set by the test (or by a started
// link), and time is stepped. Opening Settings is counted.

#include "MirrorWorld.h"
#include "settings/SettingsNavigation.h"
#include "sync/media/SyncMedia.h"
#include "syncui/MirrorModeBanner.h"

#include <QAbstractButton>
#include <QStringList>

#include <memory>

namespace orvelo::test {

class BannerWorld {
public:
    // Paired in this role; sync on; the link's state is the test's.
    explicit BannerWorld(SyncRole role);
    // Over a started link; sync on.
    explicit BannerWorld(SyncEngine& startedLink);

    MirrorModeBannerServices services();
    // The banner's shown buttons' labels, left to right.
    QStringList buttonLabels() const;
    QAbstractButton* button(const QString& label) const;
    // Clicks the named button; false when it is not shown.
    bool click(const QString& label) const;
    // Brings a Backup to following its Primary, the link up.
    void following();
    // Keeps the banner's picture at both interface scales, in the application's dark look,
    // under ORVELO_SCREENSHOT_DIR when it is set.
    void screenshot(const QString& name);

    SyncMedia media;
    MirrorWorld world;
    SettingsNavigation navigation;
    int settingsOpened = 0;
    std::unique_ptr<MirrorModeBanner> banner;

private:
    void build();
};

// As BannerWorld::screenshot, for a banner of any world.
void screenshotBanner(MirrorModeBanner& banner, const QString& name);

}  // namespace orvelo::test
