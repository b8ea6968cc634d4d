// Two paired machines over real sockets on loopback, each with its mirror and media work, and
// clips made by ffmpeg: the Backup finds what it already holds without a transfer and reports
// the rest, the Primary publishes the counts and the presence in the share, and "copy
// missing" lands every file in the Backup's shared show folder, after which the Backup holds
// them all; a copy while the Backup plays goes slowly.

#include "../media/MediaTestFiles.h"
#include "MediaSide.h"

#include "log/Log.h"
#include "model/UuidText.h"
#include "sync/media/MirrorMap.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace orvelo {
namespace {

using test::copyFile;
using test::MediaSide;
using test::waitUntil;

QStringList partFilesUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(it.next());
    return found;
}

class SyncMediaPair : public ::testing::Test, protected test::MediaPair {
protected:
    void SetUp() override {
        primaryMachine.pairWith(backupMachine);
        ASSERT_EQ(primaryMachine.engine.linkState(), SyncLinkState::connected);
        // One machine: the Primary sees the Backup's show folder at the Backup's own path.
        backup.setLocalShowFolder(share);
        primary.world.settings.syncRemoteShowFolderPath.set(share);
        primary.world.attach();
        backup.world.attach();
        QCoreApplication::processEvents();
    }

    QString rowPathOnBackup(const QString& fileName) const {
        const std::optional<PlaylistItem> row = backupRow(fileName);
        return row ? row->url.toLocalFile() : QString();
    }
};

TEST_F(SyncMediaPair, TheBackupFindsWhatItHoldsAndCopyMissingBringsTheRest) {
    // In the show folder on both sides.
    const QString opening = primary.path(QStringLiteral("Work/ShowA/Clips/opening.mp4"));
    ASSERT_TRUE(test::makeClip(opening, 1, 1));
    ASSERT_TRUE(copyFile(opening, share + QStringLiteral("/Clips/opening.mp4")));
    // Pre-staged: the Primary's own path is one the Backup holds (here, in its home).
    const QString prestaged = backup.path(QStringLiteral("home/Staged/prestaged.mp4"));
    ASSERT_TRUE(test::makeClip(prestaged, 1, 2));
    // Under another user's home on the Primary, at the same place under the Backup's home.
    QTemporaryDir otherHome(QStringLiteral("/home/orvelo-media-XXXXXX"));
    QString interval;
    if (otherHome.isValid()) {
        interval = otherHome.filePath(QStringLiteral("Movies/interval.mp4"));
        ASSERT_TRUE(test::makeClip(interval, 1, 3));
        ASSERT_TRUE(copyFile(interval, backup.path(QStringLiteral("home/Movies/interval.mp4"))));
    }
    // Only on the Primary.
    const QString finale = primary.path(QStringLiteral("Work/ShowA/Late/finale.mp4"));
    ASSERT_TRUE(test::makeClip(finale, 2, 4));

    QStringList clips{opening, prestaged, finale};
    if (!interval.isEmpty()) clips.insert(2, interval);
    const int held = int(clips.size()) - 1;
    log::Recorder log;
    primary.addClipRows(clips);
    primary.push();

    ASSERT_TRUE(waitUntil([&] {
        return primary.media.backupReportRan() && primary.media.backupReportPresent() == held &&
               primary.media.backupReportMissing() == 1;
    }));
    EXPECT_TRUE(log.contains(QStringLiteral("[SYNC-MEDIA] prestaged.mp4 found pre-staged at %1 — no transfer")
                                 .arg(prestaged)
                                 .toStdString()));
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] opening.mp4 resolved in show folder — no transfer"));
    if (!interval.isEmpty()) {
        EXPECT_TRUE(log.contains(QStringLiteral("[SYNC-MEDIA] interval.mp4 found under this user's folder at %1 — no "
                                                "transfer")
                                     .arg(backup.path(QStringLiteral("home/Movies/interval.mp4")))
                                     .toStdString()));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("[SYNC-MEDIA] manifest: 1 of %1 unresolved — waiting for the primary")
                                 .arg(clips.size())
                                 .toStdString()));

    // The map records where each file was found, and the Backup's rows play those files.
    const QString root = mirrorRoot(QStringLiteral("Untitled"), backup.world.places);
    const media::MirrorMap map = media::readMirrorMap(root);
    const QList<PlaylistItem> rows = primary.world.playlist.items();
    EXPECT_EQ(map.value(uuidText(rows[0].id)), share + QStringLiteral("/Clips/opening.mp4"));
    EXPECT_EQ(map.value(uuidText(rows[1].id)), prestaged);
    ASSERT_TRUE(waitUntil([&] { return rowPathOnBackup(QStringLiteral("opening.mp4")).startsWith(share); }));
    EXPECT_EQ(rowPathOnBackup(QStringLiteral("prestaged.mp4")), prestaged);

    // The Primary sees the share: only the clip in its show folder is there.
    ASSERT_TRUE(waitUntil([&] { return primary.media.scanFound() + primary.media.scanMissing() == 1 + held; }));
    EXPECT_EQ(primary.media.scanFound(), 1);
    EXPECT_EQ(primary.media.scanMissing(), held);
    EXPECT_EQ(primary.media.backupPresence().value(uuidText(rows[0].id)), true);
    EXPECT_EQ(primary.media.backupPresence().value(uuidText(rows.last().id), true), false);

    primary.media.copyMissing();
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(
            QStringLiteral("[SYNC-MEDIA] share copy complete (%1 file(s)) — re-offering").arg(held).toStdString());
    }));
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/Late/finale.mp4")), test::readMediaFile(finale));
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/prestaged.mp4")), test::readMediaFile(prestaged));
    EXPECT_TRUE(partFilesUnder(share).isEmpty());
    EXPECT_TRUE(
        log.contains(QStringLiteral("[SYNC-MEDIA] share copy landed %1/Late/finale.mp4").arg(share).toStdString()));

    // Re-offered and re-scanned: the Backup resolves the new files in its show folder.
    ASSERT_TRUE(waitUntil([&] {
        return primary.media.backupReportMissing() == 0 && primary.media.backupReportPresent() == clips.size() &&
               primary.media.scanMissing() == 0;
    }));
    EXPECT_EQ(primary.media.scanFound(), clips.size());
    EXPECT_FALSE(primary.media.isSyncing());
    EXPECT_DOUBLE_EQ(primary.media.overallProgress(), 1.0);
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] manifest: everything resolved locally"));
    ASSERT_TRUE(waitUntil([&] { return rowPathOnBackup(QStringLiteral("finale.mp4")).startsWith(share); }));
}

TEST_F(SyncMediaPair, WhileTheBackupPlaysTheCopyGoesInSmallChunks) {
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr qint64 kSize = 7 * kMiB;
    // The Backup plays a clip; its heartbeats say so.
    backupMachine.engine.providers().setIsPlaying([] { return true; });
    for (int beat = 0; beat < 40 && !primaryMachine.engine.peerIsPlaying(); ++beat)
        test::advanceBoth(primaryMachine, backupMachine, std::chrono::milliseconds(250));
    ASSERT_TRUE(primaryMachine.engine.peerIsPlaying());
    const QString clip = primary.path(QStringLiteral("Work/ShowA/Clips/long.mp4"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(clip, test::patternBytes(kSize, __LINE__)));
    primary.addClipRows({clip});
    primary.push();
    ASSERT_TRUE(waitUntil([&] { return primary.media.scanMissing() == 1; }));
    test::CopiedChunks chunks(primary.media, QStringLiteral("long.mp4"), kSize);

    primary.media.copyMissing();
    ASSERT_TRUE(waitUntil([&] {
        return QFile::exists(share + QStringLiteral("/Clips/long.mp4")) && !chunks.totals().empty() &&
               chunks.totals().back() == kSize;
    }));
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/Clips/long.mp4")), test::readMediaFile(clip));
    EXPECT_EQ(chunks.sizes(), (std::vector<qint64>{2 * kMiB, 2 * kMiB, 2 * kMiB, 1 * kMiB}));
}

TEST_F(SyncMediaPair, WithoutARemoteShowFolderThePresenceIsTheBackupsReport) {
    primary.world.settings.syncRemoteShowFolderPath.set(QString());
    primary.media.remoteFolderChanged();
    const QString held = backup.path(QStringLiteral("home/held.mp4"));
    const QString absent = primary.path(QStringLiteral("Work/absent.mp4"));
    ASSERT_TRUE(test::makeClip(held, 1, 5));
    ASSERT_TRUE(test::makeClip(absent, 1, 6));
    primary.addClipRows({held, absent});
    primary.push();

    ASSERT_TRUE(waitUntil([&] { return primary.media.backupPresence().size() == 2; }));
    const QList<PlaylistItem> rows = primary.world.playlist.items();
    EXPECT_EQ(primary.media.backupPresence().value(uuidText(rows[0].id)), true);
    EXPECT_EQ(primary.media.backupPresence().value(uuidText(rows[1].id)), false);
    EXPECT_FALSE(primary.media.scanRan()) << "no share to scan";
    for (const auto& manifest : primary.manifestsSent()) {
        for (const auto& file : manifest.files) EXPECT_FALSE(file.showRel) << "no show folder, no show path";
    }
}

}  // namespace
}  // namespace orvelo
