// One machine's media work on a link whose state the test sets: the manifest the Primary
// offers and re-offers, the Backup's report as the Primary shows it, and the Backup's pass
// over a manifest: hostile names and planted links reach nothing outside its folders, and a
// show folder is found by itself.

#include "../media/MediaTestFiles.h"
#include "MediaSide.h"

#include "../engine/SyncMachine.h"
#include "log/Log.h"
#include "model/UuidText.h"
#include "sync/media/MediaFingerprint.h"
#include "sync/media/MirrorMap.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::MediaSide;
using test::waitUntil;

using MediaFile = SyncMessage::MediaManifest::MediaFile;

// The Primary's entry for a file of this machine, with its show-relative path.
MediaFile entryFor(const QString& path, const QString& uuid, std::optional<QString> showRel = std::nullopt) {
    // The size, fingerprint and time come from a file that really exists, so the Backup's pass can
    // match the entry against files on disk. Without showRel the entry is like one from a Primary
    // that has no remote show folder set.
    MediaFile file = test::manifestEntry(uuid, path);
    file.showRel = std::move(showRel);
    return file;
}

// Four rows go in and two entries come out. The row whose file does not exist and the page are
// skipped, the page although its extension is in upper case, while the empty file is kept with
// size 0: being readable counts, not having content.
TEST(SyncMediaOffer, TheManifestHoldsEveryReadableClipFileInPlaylistOrder) {
    MediaSide primary(SyncRole::primary);
    const QString clip = primary.path(QStringLiteral("Media/clip.mp4"));
    ASSERT_TRUE(test::makeClip(clip));
    const QString empty = primary.path(QStringLiteral("Media/empty.mp4"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(empty, {}));
    const QString page = primary.path(QStringLiteral("Media/scores.ORVELOWEB"));
    ASSERT_NO_FATAL_FAILURE(test::writeMediaFile(page, "{}"));
    primary.addClipRows({clip, primary.path(QStringLiteral("Media/gone.mp4")), page, empty});
    primary.world.attach();
    log::Recorder log;
    primary.world.linkUp();
    primary.settle();

    // One settled link-up gives a single offer; a second one here would mean that the attach and
    // the link coming up each sent their own.
    const auto manifests = primary.manifestsSent();
    ASSERT_EQ(manifests.size(), 1u);
    const SyncMessage::MediaManifest& manifest = manifests[0];
    EXPECT_EQ(manifest.projectName, "Untitled");
    ASSERT_EQ(manifest.files.size(), 2u) << "the missing file and the page are left out";
    const QList<PlaylistItem> rows = primary.world.playlist.items();
    EXPECT_EQ(manifest.files[0].uuid, uuidText(rows[0].id));
    EXPECT_EQ(manifest.files[0].fileName, "clip.mp4");
    EXPECT_EQ(manifest.files[0].size, QFileInfo(clip).size());
    EXPECT_EQ(manifest.files[0].originalPath, clip);
    EXPECT_FALSE(manifest.files[0].showRel) << "no remote show folder";
    // A fingerprint is 64 lower-case hex digits, a colon and a decimal number. The next check ties
    // that number to the entry's own mtimeNs, so the same content with another modification time
    // gives another fingerprint.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}:[0-9]+$")).match(manifest.files[0].fp).hasMatch())
        << manifest.files[0].fp.toStdString();
    EXPECT_TRUE(manifest.files[0].fp.endsWith(QLatin1Char(':') + QString::number(manifest.files[0].mtimeNs)));
    // The second entry belongs to row 3: skipped rows leave no gap in the list, so an entry is
    // matched to its row by uuid and not by its position.
    EXPECT_EQ(manifest.files[1].uuid, uuidText(rows[3].id));
    EXPECT_EQ(manifest.files[1].size, 0);
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] offered manifest: 2 file(s)"));
}

// Three manifests are the first offer and at least two repeats, which shows a repeating offer and
// not just one retry. Nothing changes in the playlist meanwhile, so time alone brings the repeats.
TEST(SyncMediaOffer, TheManifestIsOfferedAgainWhileTheLinkIsUpAndNoLongerOnceItGoes) {
    MediaSide primary(SyncRole::primary);
    const QString clip = primary.path(QStringLiteral("Media/clip.mp4"));
    ASSERT_TRUE(test::makeClip(clip));
    primary.addClipRows({clip});
    primary.world.attach();
    primary.world.linkUp();
    ASSERT_TRUE(waitUntil([&] { return primary.manifestsSent().size() >= 3; })) << "re-offered every heal period";

    primary.world.linkDown();
    primary.settle();
    // Counted only after settling, so that an offer already under way when the link went down is
    // not taken for a new one.
    const std::size_t offered = primary.manifestsSent().size();
    // The pause has to outlast a heal period, or an unchanged count would prove nothing. The
    // settle after it lets an offer that came due in the meantime be counted.
    QThread::msleep(700);
    primary.settle();
    EXPECT_EQ(primary.manifestsSent().size(), offered);
}

// The counts are the plain lengths of the two lists, while the presence map has one value per
// clip. C is in both lists, so the counts are 3 and 2 for only four clips, and C shows as false:
// missing wins, so a doubtful clip is never shown as held.
TEST(SyncMediaReport, ThePrimaryShowsTheBackupsReportAndAClipInBothListsAsMissing) {
    MediaSide primary(SyncRole::primary);
    primary.media.handleResolvedReport({QStringLiteral("Show"), {"A", "B", "C"}, {"C", "D"}});
    ASSERT_TRUE(waitUntil([&] { return primary.media.backupReportRan(); }));
    EXPECT_EQ(primary.media.backupReportPresent(), 3);
    EXPECT_EQ(primary.media.backupReportMissing(), 2);
    const QHash<QString, bool> expected{{"A", true}, {"B", true}, {"C", false}, {"D", false}};
    EXPECT_EQ(primary.media.backupPresence(), expected);

    // With a remote show folder the presence is the Primary's own look at the share.
    primary.world.settings.syncRemoteShowFolderPath.set(primary.path(QStringLiteral("Share/ShowA")));
    // Changing the setting is followed by this call, here and where it is cleared below, and the
    // presence is looked at only after settling. The presence from the report must go at once,
    // even though no look at the share has given anything to replace it.
    primary.media.remoteFolderChanged();
    primary.settle();
    EXPECT_TRUE(primary.media.backupPresence().isEmpty());
    // A report that arrives while a remote folder is set still updates the counts and is kept, but
    // does not touch the presence.
    primary.media.handleResolvedReport({QStringLiteral("Show"), {"E"}, {}});
    ASSERT_TRUE(waitUntil([&] { return primary.media.backupReportPresent() == 1; }));
    EXPECT_TRUE(primary.media.backupPresence().isEmpty());

    // Cleared again: the last report shows.
    primary.world.settings.syncRemoteShowFolderPath.set(QString());
    primary.media.remoteFolderChanged();
    primary.settle();
    // E alone is shown: the report that came while the folder was set has replaced the one with A
    // to D, and nothing of the older one is merged in.
    EXPECT_EQ(primary.media.backupPresence(), (QHash<QString, bool>{{"E", true}}));
    EXPECT_FALSE(primary.media.scanRan());
}

// Drives a Backup with its link up and no Primary behind it: a test hands it a manifest directly
// and reads the report it sends back. No show folder is set here, so a test that needs one sets it
// before its first pass.
class SyncMediaBackupPass : public ::testing::Test {
protected:
    void SetUp() override {
        backup.world.attach();
        backup.world.linkUp();
    }

    // The number of reports is taken before the manifest is handed over, so an earlier pass's
    // report cannot end the wait. Settling before the last report is read lets work that follows
    // the report, such as the key for the mirror, finish too. The check is an EXPECT because
    // gtest's fatal ones need a function that returns void.
    SyncMessage::ResolvedReport passOver(const SyncMessage::MediaManifest& manifest) {
        const std::size_t before = backup.reportsSent().size();
        backup.media.handleManifest(manifest);
        EXPECT_TRUE(waitUntil([&] { return backup.reportsSent().size() > before; }));
        backup.settle();
        return backup.reportsSent().back();
    }

    MediaSide backup{SyncRole::backup};
};

TEST_F(SyncMediaBackupPass, PeerNamesAndPlantedLinksReachNothingOutsideTheAllowedFolders) {
    const QString showFolder = backup.path(QStringLiteral("Shows/ShowA"));
    backup.setLocalShowFolder(showFolder);
    // A file outside the home, the show folder and the mirror root, known to the attacker.
    const QString outside = backup.path(QStringLiteral("Outside/secret.mp4"));
    ASSERT_TRUE(test::makeClip(outside));
    const QString root = mirrorRoot(QStringLiteral("Show"), backup.world.places);
    QDir().mkpath(root);
    // Both links have harmless names inside folders the pass may search, so only looking at where
    // they lead can tell that the file lies elsewhere.
    ASSERT_TRUE(QFile::link(outside, QDir(root).filePath(QStringLiteral("planted.mp4"))));
    ASSERT_TRUE(QFile::link(outside, QDir(showFolder).filePath(QStringLiteral("linked.mp4"))));
    const QStringList outsideBefore =
        QDir(backup.path(QStringLiteral("Outside"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    // Built from the outside file itself, so size and fingerprint would match if the pass ever
    // reached it. Only the rules on where a file may lie can keep these entries unresolved.
    const MediaFile real = entryFor(outside, QStringLiteral("REAL"));
    const auto hostile = [&](const QString& uuid, const QString& fileName, std::optional<QString> showRel) {
        MediaFile file = real;
        file.uuid = uuid;
        file.fileName = fileName;
        file.showRel = std::move(showRel);
        return file;
    };
    // CLIMB's show path leads exactly to the file: Shows/ShowA/../../Outside/secret.mp4 is
    // Outside/secret.mp4. ABSOLUTE gives a full path as its file name, CONTROL puts control
    // characters in both names, and the last two go through the planted links.
    const SyncMessage::MediaManifest manifest{
        QStringLiteral("Show"),
        {
            hostile(QStringLiteral("CLIMB"), QStringLiteral("../../../Outside/secret.mp4"),
                    QStringLiteral("../../Outside/secret.mp4")),
            hostile(QStringLiteral("ABSOLUTE"), outside, std::nullopt),
            hostile(QStringLiteral("CONTROL"), QStringLiteral("sec\nret.mp4"), QStringLiteral("a/\x01/b.mp4")),
            hostile(QStringLiteral("ROOTLINK"), QStringLiteral("planted.mp4"), std::nullopt),
            hostile(QStringLiteral("SHOWLINK"), QStringLiteral("linked.mp4"), QStringLiteral("linked.mp4")),
        }};
    log::Recorder log;
    const SyncMessage::ResolvedReport report = passOver(manifest);

    EXPECT_TRUE(report.present.isEmpty());
    // Refused entries are reported as missing, in manifest order, and are not dropped, so the
    // Primary still gets an answer for each of them.
    EXPECT_EQ(report.missing, (QStringList{"CLIMB", "ABSOLUTE", "CONTROL", "ROOTLINK", "SHOWLINK"}));
    EXPECT_FALSE(log.contains("no transfer"));
    // Shows that the recorder did receive media lines; without this the check above would also
    // pass on an empty log.
    EXPECT_FALSE(log.linesTagged("[SYNC-MEDIA]").empty());
    EXPECT_TRUE(media::readMirrorMap(root).isEmpty());
    EXPECT_EQ(QDir(backup.path(QStringLiteral("Outside"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              outsideBefore);
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] manifest: 5 of 5 unresolved — waiting for the primary"));
}

// Both ShowA folders hold the same first.mp4 at Clips/first.mp4, so that file alone cannot decide
// between them. Only Disk/Shows/ShowA also has second.mp4, and that makes it the show folder.
TEST_F(SyncMediaBackupPass, TheShowFolderIsFoundByItselfOnlyWhereTheOtherFilesConfirmIt) {
    // A decoy holds the first file at the same place, but not the second.
    const QString first = backup.path(QStringLiteral("Disk/Decoy/ShowA/Clips/first.mp4"));
    ASSERT_TRUE(test::makeClip(first, 1, 1));
    const QString show = backup.path(QStringLiteral("Disk/Shows/ShowA"));
    ASSERT_TRUE(QFile::copy(first, backup.path(QStringLiteral("Disk/Shows/ShowA/Clips/first.mp4"))));
    const QString second = show + QStringLiteral("/second.mp4");
    ASSERT_TRUE(test::makeClip(second, 1, 2));
    const SyncMessage::MediaManifest manifest{
        QStringLiteral("Show"),
        {entryFor(first, QStringLiteral("FIRST"), QStringLiteral("Clips/first.mp4")),
         entryFor(second, QStringLiteral("SECOND"), QStringLiteral("second.mp4"))}};
    // The Primary's paths are not this machine's.
    SyncMessage::MediaManifest sent = manifest;
    // With paths that do not exist here, neither file can be found at its original path, and the
    // show folder has to be worked out from the show-relative paths.
    for (MediaFile& file : sent.files) file.originalPath = QStringLiteral("/Volumes/Show/") + file.fileName;

    log::Recorder log;
    const SyncMessage::ResolvedReport report = passOver(sent);
    EXPECT_TRUE(
        log.contains(QStringLiteral("[SYNC-MEDIA] auto-discovered local show folder: %1").arg(show).toStdString()));
    // The discovered folder is stored in the settings, and the report already counts both files as
    // present in it.
    EXPECT_EQ(backup.world.settings.syncShowFolderPath.value(), show);
    EXPECT_EQ(report.present, (QStringList{"FIRST", "SECOND"}));
    EXPECT_TRUE(log.contains("[SYNC-MEDIA] first.mp4 resolved in show folder — no transfer"));
    EXPECT_EQ(backup.reportsSent().size(), 1u) << "the pass that discovered sends no report of its own";
}

// Each pass hands the mirror one key, gathered in resolutions. Two passes with the same outcome
// must give equal keys, and a file that turns up between passes must give a different one.
TEST_F(SyncMediaBackupPass, TheKeyHandedToTheMirrorChangesOnlyWhenTheMediaDo) {
    const QString showFolder = backup.path(QStringLiteral("Shows/ShowA"));
    backup.setLocalShowFolder(showFolder);
    const QString source = backup.path(QStringLiteral("Elsewhere/late.mp4"));
    ASSERT_TRUE(test::makeClip(source));
    MediaFile late = entryFor(source, QStringLiteral("LATE"), QStringLiteral("late.mp4"));
    // The source does exist on this machine, so its real path is replaced by one that leads
    // nowhere; the clip then stays missing until it is copied into the show folder.
    late.originalPath = QStringLiteral("/Volumes/Show/late.mp4");
    const SyncMessage::MediaManifest manifest{QStringLiteral("Show"), {late}};

    EXPECT_EQ(passOver(manifest).missing, QStringList{"LATE"});
    EXPECT_EQ(passOver(manifest).missing, QStringList{"LATE"});
    ASSERT_EQ(backup.resolutions.size(), 2u);
    EXPECT_EQ(backup.resolutions[0], backup.resolutions[1]);
    EXPECT_EQ(backup.resolutions[0].size(), 32);

    ASSERT_TRUE(QFile::copy(source, showFolder + QStringLiteral("/late.mp4")));
    EXPECT_EQ(passOver(manifest).present, QStringList{"LATE"});
    ASSERT_EQ(backup.resolutions.size(), 3u);
    EXPECT_NE(backup.resolutions[2], backup.resolutions[1]);
    // The map names the copy in the show folder and not the source it was copied from.
    EXPECT_EQ(media::readMirrorMap(mirrorRoot(QStringLiteral("Show"), backup.world.places)).value("LATE"),
              showFolder + QStringLiteral("/late.mp4"));
}

}  // namespace
}  // namespace orvelo
