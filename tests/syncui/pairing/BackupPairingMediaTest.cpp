// The Primary's "Media on backup" row over a real share in a temporary folder: the scan of
// a newly chosen folder, copying what is missing with the progress row while it runs and the
// buttons held off, a fresh scan, and "Replace all…" copying only once confirmed.

#include "PairingWorld.h"

#include "../../sync/media/MediaTestFiles.h"
#include "engine/SyncMachine.h"
#include "settingsui/MiddleElidedLabel.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProgressBar>

namespace orvelo {
namespace {

using test::PairingWorld;
using test::waitUntil;

TEST(BackupPairingMedia, ScanCopyMissingAndReplaceAllOnARealShare) {
    PairingWorld world(SyncRole::primary);
    const QString first = world.side.path("Work/ShowA/Clips/first.mp4");
    const QString second = world.side.path("Work/ShowA/Clips/second.mp4");
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(first, test::patternBytes(3 * 1024 * 1024, __LINE__)));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(second, test::patternBytes(64 * 1024, __LINE__)));
    world.side.addClipRows({first, second});
    world.side.world.attach();
    world.side.world.linkUp();

    const QString share = world.side.path("Share/ShowA/.keep").chopped(6);
    ASSERT_TRUE(world.click("chooseFolder"));
    world.chooser.answer(share);
    // A scan of a manifest sent before the rows' files were read may come first; the one of
    // both files follows.
    ASSERT_TRUE(waitUntil([&] { return world.text("scanText") == "0 found · 2 missing"; }))
        << world.text("scanText").toStdString();
    EXPECT_EQ(world.find<QLabel>("scanText")->palette().color(QPalette::WindowText), toneColor(Tone::orange));
    EXPECT_TRUE(world.find<QAbstractButton>("copyMissing")->isEnabled());
    EXPECT_FALSE(world.shows("copyBar"));

    // While playing the copy goes slowly: time to look at it.
    world.engine.providers().setIsPlaying([] { return true; });
    ASSERT_TRUE(world.click("copyMissing"));
    ASSERT_TRUE(waitUntil([&] { return world.side.media.currentFileProgress() > 0; }));
    EXPECT_TRUE(world.shows("copyBar"));
    EXPECT_EQ(world.text("copyCount"), "copying 1/2");
    EXPECT_EQ(world.find<MiddleElidedLabel>("copyFile")->text(),
              QStringLiteral("%1 %2%")
                  .arg(world.side.media.currentFileName())
                  .arg(int(world.side.media.currentFileProgress() * 100)));
    for (const char* held : {"scan", "copyMissing", "replaceAll"})
        EXPECT_FALSE(world.find<QAbstractButton>(held)->isEnabled()) << held;
    world.screenshot("pairing-primary-copying");

    world.engine.providers().setIsPlaying([] { return false; });
    ASSERT_TRUE(waitUntil([&] { return !world.side.media.isSyncing(); }));
    EXPECT_FALSE(world.shows("copyBar"));
    EXPECT_TRUE(world.find<QAbstractButton>("scan")->isEnabled());

    ASSERT_TRUE(world.click("scan"));
    ASSERT_TRUE(waitUntil([&] { return world.text("scanText") == "2 found · 0 missing"; }));
    EXPECT_FALSE(world.find<QAbstractButton>("copyMissing")->isEnabled());

    // The share's copy of a file is replaced only once the operator confirms.
    const QString copied = share + "/Clips/second.mp4";
    ASSERT_TRUE(QFileInfo::exists(copied)) << copied.toStdString();
    ASSERT_TRUE(QFile::remove(copied));
    ASSERT_TRUE(world.click("replaceAll"));
    ASSERT_TRUE(world.confirmations.answer(false));
    world.side.settle();
    EXPECT_FALSE(QFileInfo::exists(copied));
    ASSERT_TRUE(world.click("replaceAll"));
    ASSERT_TRUE(world.confirmations.answer(true));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(copied) && !world.side.media.isSyncing(); }));
    EXPECT_EQ(test::readMediaFile(copied), test::readMediaFile(second));
}

}  // namespace
}  // namespace orvelo
