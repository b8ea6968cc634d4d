// The Primary's copies into the Backup's shared show folder, with a local folder or a real
// small disk standing for the share: the write gate on a read-only share, a full share and a
// vanished source reported and never counted as landed, a single copy asked for during a
// run waiting its turn, web pages never copied, a copy paced while a clip plays, and the
// presence sweep following the share.

#include "../media/MediaTestFiles.h"
#include "FaultyDisk.h"
#include "MediaSide.h"

#include "../engine/SyncMachine.h"
#include "log/Log.h"
#include "model/UuidText.h"
#include "sync/media/CopyPacing.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <memory>

namespace orvelo {
namespace {

using test::DiskFault;
using test::FaultyDisk;
using test::MediaSide;
using test::waitUntil;

// A Primary on a connected link with its clips pushed and the share scanned.
class SyncMediaCopy : public ::testing::Test {
protected:
    void useShare(const QString& folder) {
        share = folder;
        primary.world.settings.syncRemoteShowFolderPath.set(share);
    }

    // Returns once the first scan has run, so a test may read the scan's counts straight after it.
    // The share's setting and content must be in place before the call.
    void pushClips(const QStringList& clips) {
        primary.addClipRows(clips);
        primary.world.attach();
        primary.world.linkUp();
        ASSERT_TRUE(waitUntil([&] { return primary.media.scanRan(); }));
    }

    // The number is that of the files the run took on, not of those that landed: the full-share
    // test waits for 3 although only one file lands.
    bool runEnded(int files) {
        return waitUntil([&] {
            return log.contains(
                QStringLiteral("[SYNC-MEDIA] share copy complete (%1 file(s)) — re-offering").arg(files).toStdString());
        });
    }

    MediaSide primary{SyncRole::primary};
    QString share;
    log::Recorder log;
};

TEST_F(SyncMediaCopy, AReadOnlyShareRefusesTheCopyAndSaysWhichFolder) {
    FaultyDisk disk(DiskFault::readOnly);
    // A machine that cannot provide such a disk skips the test instead of failing it.
    if (!disk.error().isEmpty()) GTEST_SKIP() << disk.error().toStdString();
    useShare(disk.filePath(QStringLiteral("ShowA")));
    ASSERT_TRUE(QDir().mkpath(share));
    // Only now, as the share folder could not be made on a disk that is already read-only. The
    // clip lies in the machine's own folder and can still be written afterwards.
    ASSERT_TRUE(disk.breakDown());
    const QString clip = primary.path(QStringLiteral("Work/ShowA/a.mp4"));
    ASSERT_TRUE(test::makeClip(clip));
    pushClips({clip});
    ASSERT_EQ(primary.media.scanMissing(), 1);

    primary.media.copyMissing();
    // The refusal is not there when copyMissing returns, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return primary.media.writeAccessProblem().has_value(); }));
    EXPECT_EQ(*primary.media.writeAccessProblem(), share);
    EXPECT_TRUE(log.contains(QStringLiteral("[SYNC-MEDIA] copy refused: %1 is not writable").arg(share).toStdString()));
    // The refusal comes before any file is counted, so the total is still 0.
    EXPECT_EQ(primary.media.totalFiles(), 0) << "nothing started";
    primary.media.clearWriteAccessProblem();
    EXPECT_FALSE(primary.media.writeAccessProblem());
}

TEST_F(SyncMediaCopy, AFullShareAndAVanishedSourceAreReportedAndTheRestLands) {
    FaultyDisk disk(DiskFault::fillsPartWay, 1024);
    if (!disk.error().isEmpty()) GTEST_SKIP() << disk.error().toStdString();
    useShare(disk.filePath(QStringLiteral("ShowA")));
    ASSERT_TRUE(QDir().mkpath(share));
    const QString big = primary.path(QStringLiteral("Work/ShowA/big.mp4"));
    // 204800 bytes against 1000 for each of the other two: the big file is the one that does not
    // fit. The line number as seed gives each file its own bytes.
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(big, test::patternBytes(200 * 1024, __LINE__)));
    const QString small = primary.path(QStringLiteral("Work/ShowA/small.mp4"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(small, test::patternBytes(1000, __LINE__)));
    const QString gone = primary.path(QStringLiteral("Work/ShowA/gone.mp4"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(gone, test::patternBytes(1000, __LINE__)));
    // The old copy of the big file stays whole when the new one does not fit.
    ASSERT_NO_FATAL_FAILURE(
        test::writeMediaFile(share + QStringLiteral("/big.mp4"), test::patternBytes(3000, __LINE__)));
    const QByteArray oldBig = test::readMediaFile(share + QStringLiteral("/big.mp4"));
    pushClips({big, gone, small});
    // All three count: the share's big.mp4 has 3000 bytes where the source has 204800, and the
    // other two are not there.
    ASSERT_EQ(primary.media.scanMissing(), 3);
    ASSERT_TRUE(disk.breakDown());
    // Removed after the scan, so the run still has it on its list and meets the loss only when it
    // opens the file.
    ASSERT_TRUE(QFile::remove(gone));

    primary.media.copyMissing();
    ASSERT_TRUE(runEnded(3));
    primary.settle();
    ASSERT_TRUE(primary.media.copyProblem().has_value());
    // Two files fail in this run, so only the start of the message is checked, not which file it
    // names.
    EXPECT_TRUE(primary.media.copyProblem()->startsWith(QStringLiteral("Could not copy ")));
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] share copy: cannot open gone.mp4 — skipping"));
    EXPECT_FALSE(log.contains("share copy landed " + (share + QStringLiteral("/big.mp4")).toStdString()));
    // The old bytes are still there because a copy is written beside its target and takes the name
    // only once whole.
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/big.mp4")), oldBig);
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/small.mp4")), test::readMediaFile(small));
    EXPECT_EQ(disk.entries(), (QStringList{"ShowA"}));
    // Hidden files are listed as well, so a leftover whose name starts with a dot would show.
    EXPECT_EQ(QDir(share).entryList(QDir::Files | QDir::Hidden), (QStringList{"big.mp4", "small.mp4"}))
        << "no part file, no probe left behind";
    // Done means dealt with, not landed: two of the three failed and the counts still meet.
    EXPECT_EQ(primary.media.doneFiles(), primary.media.totalFiles());
    // The scan after the run counts what did not land as missing.
    ASSERT_TRUE(waitUntil([&] { return primary.media.scanFound() == 1 && primary.media.scanMissing() == 2; }));
}

TEST_F(SyncMediaCopy, ASingleCopyAskedForDuringARunWaitsItsTurn) {
    useShare(primary.path(QStringLiteral("Share/ShowA")));
    QDir().mkpath(share);
    // While playing the copy goes slowly: time to ask for another one.
    primary.world.engine.providers().setIsPlaying([] { return true; });
    const QString big = primary.path(QStringLiteral("Work/ShowA/Clips/big.mp4"));
    // At the playing pace 5 MiB go in chunks of 2, 2 and 1 MiB, with pauses in which the test can
    // ask for the second copy.
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(big, test::patternBytes(5 * 1024 * 1024, __LINE__)));
    // Lies outside any ShowA folder, so it lands under its bare file name at the top of the share,
    // while big.mp4 keeps its Clips folder.
    const QString single = primary.path(QStringLiteral("Desktop/single.mp4"));
    ASSERT_TRUE(test::makeClip(single));
    pushClips({big});

    primary.media.replaceAllOnRemote();
    // Progress above 0 means that a first chunk is written, so the run is under way when the
    // checks below look at it.
    ASSERT_TRUE(waitUntil([&] { return primary.media.currentFileProgress() > 0; }));
    EXPECT_TRUE(primary.media.isSyncing());
    EXPECT_LT(primary.media.overallProgress(), 1.0);
    EXPECT_EQ(primary.media.currentFileName(), "big.mp4");
    EXPECT_TRUE(QFile::exists(share + QStringLiteral("/Clips/big.mp4.part")));
    const QList<PlaylistItem> rows = primary.world.playlist.items();
    primary.media.copyToBackup(uuidText(rows[0].id), QUrl::fromLocalFile(single));
    // This file does not exist: path only makes its folder. The log must not name it at all, so
    // even a failed attempt to open it would be noticed.
    primary.media.copyToBackup(uuidText(rows[0].id), QUrl::fromLocalFile(primary.path(QStringLiteral("p.orveloWEB"))));

    ASSERT_TRUE(runEnded(1));
    // The line that ends the run speaks of the first copy only, so the second file is waited for
    // by itself.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(share + QStringLiteral("/single.mp4")); }));
    const std::vector<std::string> lines = log.linesTagged("[SYNC-MEDIA]");
    // Gives the index of the first line holding the text, or the number of lines when none does. A
    // missing line for big.mp4 therefore fails the comparison below.
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; }) -
               lines.begin();
    };
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] replace all: copying 1 file(s)"));
    EXPECT_LT(at("share copy landed " + (share + QStringLiteral("/Clips/big.mp4")).toStdString()),
              at("share copy landed " + (share + QStringLiteral("/single.mp4")).toStdString()))
        << "the single copy waited for the run";
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/Clips/big.mp4")), test::readMediaFile(big));
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/single.mp4")), test::readMediaFile(single));
    EXPECT_FALSE(log.contains(".orveloWEB")) << "a web page is never copied";
    // Waited for, since the closing state can reach this thread after the file has its name.
    ASSERT_TRUE(waitUntil([&] { return !primary.media.isSyncing() && primary.media.totalFiles() == 1; }));
}

TEST_F(SyncMediaCopy, WhileAClipPlaysTheCopyGoesInSmallChunksAtTheSlowRateAndSpeedsUpWhenItStops) {
    constexpr qint64 kMiB = 1024 * 1024;
    // Large enough for both paces: after three chunks of 2 MiB, 34 MiB are left for chunks of 8
    // MiB.
    constexpr qint64 kSize = 40 * kMiB;
    useShare(primary.path(QStringLiteral("Share/ShowA")));
    QDir().mkpath(share);
    // Shared, because the fixture's engine outlives this test's locals and still holds the lambda;
    // atomic, so that it may be read from another thread.
    const auto playing = std::make_shared<std::atomic<bool>>(true);
    primary.world.engine.providers().setIsPlaying([playing] { return playing->load(); });
    const QString big = primary.path(QStringLiteral("Work/ShowA/Clips/big.mp4"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(big, test::patternBytes(kSize, __LINE__)));
    pushClips({big});
    // Listens before the copy starts; a first chunk that was missed would be added to the size of
    // the second.
    test::CopiedChunks chunks(primary.media, QStringLiteral("big.mp4"), kSize);

    // Taken before the copy is asked for, so a slow start can only lengthen the measured time,
    // never break the lower bound.
    const auto started = std::chrono::steady_clock::now();
    primary.media.copyMissing();
    ASSERT_TRUE(waitUntil([&] { return chunks.totals().size() >= 3; }));
    // Three 2 MiB chunks at 15 MiB/s cannot land sooner than the two pauses between them
    // (less a timer's rounding).
    EXPECT_GE(std::chrono::steady_clock::now() - started,
              2 * media::pauseAfter(2 * kMiB, media::copyPace(true)) - std::chrono::milliseconds(10));
    // The clip stops: the next chunk is a full one.
    playing->store(false);
    ASSERT_TRUE(runEnded(1));
    // The last progress may arrive after the log line that ends the run, and sizes needs it.
    ASSERT_TRUE(waitUntil([&] { return chunks.totals().back() == kSize; }));

    const std::vector<qint64> sizes = chunks.sizes();
    const auto firstFull = std::find(sizes.begin(), sizes.end(), 8 * kMiB);
    ASSERT_NE(firstFull, sizes.end()) << "full chunks once nothing plays";
    // At least 3, not exactly: another small chunk may have begun before the flag changed.
    EXPECT_GE(firstFull - sizes.begin(), 3);
    for (auto chunk = sizes.begin(); chunk != firstFull; ++chunk) EXPECT_EQ(*chunk, 2 * kMiB);
    // The last chunk is left out, as it holds what remains: 40 MiB can go as 2, 2, 2, 8, 8, 8, 8
    // and 2.
    for (auto chunk = firstFull; chunk + 1 < sizes.end(); ++chunk) EXPECT_EQ(*chunk, 8 * kMiB);
    EXPECT_EQ(test::readMediaFile(share + QStringLiteral("/Clips/big.mp4")), test::readMediaFile(big));
}

TEST_F(SyncMediaCopy, ThePresenceSweepFollowsTheShareBySizeAndSpeaksOnlyOfChanges) {
    useShare(primary.path(QStringLiteral("Share/ShowA")));
    const QString a = primary.path(QStringLiteral("Work/ShowA/a.mp4"));
    const QString b = primary.path(QStringLiteral("Work/ShowA/b.mp4"));
    ASSERT_TRUE(test::makeClip(a, 1, 1));
    ASSERT_TRUE(test::makeClip(b, 1, 2));
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(QFile::copy(a, share + QStringLiteral("/a.mp4")));
    // The same size, other bytes: present by size, missing by content.
    QByteArray other = test::readMediaFile(b);
    // The XOR always changes the byte and keeps the length, so only a comparison of content can
    // tell the files apart.
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x55);
    {
        // The block closes the file, and so writes it out, before the scan reads it.
        QFile file(share + QStringLiteral("/b.mp4"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(other) == other.size());
    }
    pushClips({a, b});
    // The scan goes by content: a.mp4 is found, the altered b.mp4 is not. The sweep below goes by
    // size and counts both as found.
    EXPECT_EQ(primary.media.scanFound(), 1);
    EXPECT_EQ(primary.media.scanMissing(), 1);

    ASSERT_TRUE(
        waitUntil([&] { return log.contains("[SYNC-MEDIA] presence sweep: 2 found, 0 missing (unique files)"); }));
    // b.mp4 still passes by its size, so the next sweep says 1 found and 1 missing.
    ASSERT_TRUE(QFile::remove(share + QStringLiteral("/a.mp4")));
    ASSERT_TRUE(
        waitUntil([&] { return log.contains("[SYNC-MEDIA] presence sweep: 1 found, 1 missing (unique files)"); }));
    const QList<PlaylistItem> rows = primary.world.playlist.items();
    // The default of true makes an unknown row count as present, so the wait ends only when a
    // sweep has marked the row of a.mp4 absent.
    ASSERT_TRUE(waitUntil([&] { return primary.media.backupPresence().value(uuidText(rows[0].id), true) == false; }));
    const std::size_t sweeps = log.linesTagged("[SYNC-MEDIA]").size();
    // Five times the 100 ms sweep period set in MediaSide, so sweeps that find no change fall
    // within the wait. settle then lets their results arrive before the lines are counted again.
    QThread::msleep(500);
    primary.settle();
    EXPECT_EQ(log.linesTagged("[SYNC-MEDIA]").size(), sweeps) << "nothing changed, nothing said";
}

}  // namespace
}  // namespace orvelo
