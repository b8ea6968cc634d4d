// The banner's media group over a real copy into the Backup's share: shown while files are
// copied, with the file's number, the overall bar and the file's own percentage, and gone
// when the run ends.

#include "BannerWorld.h"
#include "MediaSide.h"

#include "../../sync/media/MediaTestFiles.h"
#include "engine/SyncMachine.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/MiddleElidedLabel.h"
#include "syncui/MirrorModeBanner.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace orvelo {
namespace {

using test::MediaSide;
using test::waitUntil;

TEST(MirrorModeBannerMedia, TheGroupFollowsACopyToTheBackup) {
    MediaSide primary(SyncRole::primary);
    SettingsNavigation navigation;
    primary.world.settings.syncEnabled.set(true);
    MirrorModeBanner banner({primary.world.settings,
                             primary.world.engine,
                             primary.world.mirror,
                             primary.media,
                             primary.world.settingsSync,
                             navigation,
                             {}});
    EXPECT_TRUE(banner.mediaGroup()->isHidden());

    const QString share = primary.path(QStringLiteral("Share/ShowA"));
    primary.world.settings.syncRemoteShowFolderPath.set(share);
    QDir().mkpath(share);
    // While playing the copy goes slowly: time to look at it.
    primary.world.engine.providers().setIsPlaying([] { return true; });
    const QString big = primary.path(QStringLiteral("Work/ShowA/Clips/big.mp4"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(big, test::patternBytes(5 * 1024 * 1024, __LINE__)));
    primary.addClipRows({big});
    primary.world.attach();
    primary.world.linkUp();
    ASSERT_TRUE(waitUntil([&] { return primary.media.scanRan() && primary.media.scanMissing() == 1; }));

    primary.media.replaceAllOnRemote();
    ASSERT_TRUE(waitUntil([&] { return primary.media.currentFileProgress() > 0; }));
    ASSERT_TRUE(primary.media.isSyncing());
    EXPECT_FALSE(banner.mediaGroup()->isHidden());
    EXPECT_EQ(banner.mediaCount()->text(), "media 1/1");
    EXPECT_EQ(banner.mediaBar()->value(), int(primary.media.overallProgress() * banner.mediaBar()->maximum()));
    EXPECT_EQ(banner.mediaFile()->text(),
              QStringLiteral("big.mp4 %1%").arg(int(primary.media.currentFileProgress() * 100)));
    EXPECT_EQ(banner.mediaBar()->width(), 120);
    test::screenshotBanner(banner, QStringLiteral("banner-primary-media"));

    primary.world.engine.providers().setIsPlaying([] { return false; });
    ASSERT_TRUE(waitUntil([&] { return !primary.media.isSyncing(); }));
    EXPECT_TRUE(banner.mediaGroup()->isHidden());
}

}  // namespace
}  // namespace orvelo
