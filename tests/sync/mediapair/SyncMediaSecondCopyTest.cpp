// A Backup that is the second copy of the program on the Primary's machine, linked over real
// sockets on loopback, with clips made by ffmpeg: its show folder is the one the Primary's
// operator chooses, at any time after both started. What that folder holds, or receives by
// "copy missing", resolves at the next manifest, and the Backup's rows of it come online.

#include "../media/MediaTestFiles.h"
#include "MediaSide.h"

#include "model/UuidText.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>

namespace orvelo {
namespace {

using test::copyFile;
using test::MediaSide;
using test::waitUntil;

class SyncMediaSecondCopy : public ::testing::Test, protected test::MediaPair {
protected:
    void SetUp() override {
        primaryMachine.pairWith(backupMachine);
        ASSERT_EQ(primaryMachine.engine.linkState(), SyncLinkState::connected);
        // Started before the Primary's operator has chosen any show folder.
        backup.runAsSecondCopy(primary.world.fixture.path());
        primary.world.attach();
        backup.world.attach();
        QCoreApplication::processEvents();
    }

    bool isOnlineInShare(const QString& fileName) const {
        const std::optional<PlaylistItem> row = backupRow(fileName);
        return row && row->url.toLocalFile().startsWith(share + QLatin1Char('/')) && row->isAvailable();
    }
    bool backupReported(int present, int missing) const {
        return primary.media.backupReportRan() && primary.media.backupReportPresent() == present &&
               primary.media.backupReportMissing() == missing;
    }
};

TEST_F(SyncMediaSecondCopy, TheShowFolderChosenLaterResolvesWhatItHoldsAndWhatIsCopiedThere) {
    // One clip is in the show folder already; the other is only on the Primary.
    const QString opening = primary.path(QStringLiteral("Work/ShowA/Clips/opening.mp4"));
    const QString finale = primary.path(QStringLiteral("Work/ShowA/Late/finale.mp4"));
    ASSERT_TRUE(test::makeClip(opening, 2, 1));
    ASSERT_TRUE(test::makeClip(finale, 2, 2));
    ASSERT_TRUE(copyFile(opening, share + QStringLiteral("/Clips/opening.mp4")));
    primary.addClipRows({opening, finale});
    primary.push();
    // Without a show folder the Backup finds neither, and its rows are offline.
    ASSERT_TRUE(waitUntil([&] { return backupReported(0, 2); }));
    ASSERT_TRUE(waitUntil([&] { return backupRow(QStringLiteral("finale.mp4")).has_value(); }));
    EXPECT_FALSE(backupRow(QStringLiteral("opening.mp4"))->isAvailable());

    // The operator chooses the Backup's show folder on the Primary; the settings page pushes.
    primary.world.settings.syncRemoteShowFolderPath.set(share);
    primary.media.remoteFolderChanged();
    primary.push();
    ASSERT_TRUE(waitUntil([&] { return backupReported(1, 1); })) << "the clip in the show folder is not resolved";
    ASSERT_TRUE(waitUntil([&] { return isOnlineInShare(QStringLiteral("opening.mp4")); }));
    EXPECT_FALSE(backupRow(QStringLiteral("finale.mp4"))->isAvailable());
    ASSERT_TRUE(waitUntil([&] { return primary.media.scanMissing() == 1; }));

    primary.media.copyMissing();
    ASSERT_TRUE(waitUntil([&] { return backupReported(2, 0); })) << "the copied clip is not resolved";
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/Late/finale.mp4")), test::readMediaFile(finale));
    ASSERT_TRUE(waitUntil([&] { return isOnlineInShare(QStringLiteral("finale.mp4")); }));
    EXPECT_TRUE(isOnlineInShare(QStringLiteral("opening.mp4")));
    const QList<PlaylistItem> rows = primary.world.playlist.items();
    for (const PlaylistItem& row : rows) EXPECT_EQ(primary.media.backupPresence().value(uuidText(row.id)), true);
}

}  // namespace
}  // namespace orvelo
