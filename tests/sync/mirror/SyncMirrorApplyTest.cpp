// The Backup applying what its Primary pushes: the revision rule, the rows rebuilt only
// when they change, the current row kept, the mirrored project on disk, and the project
// applied again when its media landed.

#include "MirrorWorld.h"

#include "log/Log.h"
#include "model/UuidText.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::MirrorWorld;

// Pushes projects into a Backup's mirror and checks what comes out: the playlist rows, the
// acknowledgements, the applied signal, the log and the files on disk. A push is applied before
// handle returns, so the checks follow it directly; a push that meets a reorder is the exception
// and needs time stepped. Revisions must rise within a test, because one that is not newer is
// dropped until the link comes up again. The rows come from one shared list whose copies keep
// their ids, and those ids tie a pushed row to the one already in the playlist.
PlaylistItem clipRow(const QString& path) {
    PlaylistItem row(QUrl::fromLocalFile(path));
    row.fileInfo.totalFrames = 100;
    return row;
}

// GoogleTest builds a new fixture for each test, so every test starts with nothing applied and may
// count its revisions from 1 again.
class SyncMirrorApply : public ::testing::Test {
protected:
    // Fills only the list the tests push from; the Backup's own playlist gets these rows once a
    // push carries them.
    SyncMirrorApply() {
        backup.attach();
        backup.linkUp();
        rows = {clipRow(QStringLiteral("/Users/op/Show/a.mov")), clipRow(QStringLiteral("/Users/op/Show/b.mov"))};
    }

    QString mirrorRootOf(const QString& name) const {
        return backup.folder.filePath(QStringLiteral("AppData/ORVELO/Mirror/") + name);
    }

    MirrorWorld backup{SyncRole::backup};
    QList<PlaylistItem> rows;
};

// Follows one push through all its effects. The recorder and the spy are set up before the push,
// since neither could show what was logged or emitted earlier.
TEST_F(SyncMirrorApply, APushBuildsTheRowsAcknowledgesAndLeavesTheMirroredProjectOnDisk) {
    log::Recorder log;
    QSignalSpy applied(&backup.mirror, &SyncMirror::orveloMirrorProjectApplied);
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});

    ASSERT_EQ(backup.playlist.items().size(), 2);
    // Unresolved media point at their names inside the mirror root.
    EXPECT_EQ(backup.playlist.items()[0].filePath(), mirrorRootOf("Show") + "/a.mov");
    // The id has to survive encoding and decoding: a rebuild finds the current row again by it,
    // and the media map names clips by it.
    EXPECT_EQ(backup.playlist.items()[0].id, rows[0].id);
    ASSERT_EQ(backup.acks().size(), 1u);
    EXPECT_EQ(backup.acks()[0].rev, 1);
    EXPECT_TRUE(backup.acks()[0].ok);
    EXPECT_FALSE(backup.acks()[0].detail);
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 1);
    EXPECT_EQ(backup.remoteSettingsApplied, 1);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(log.contains("[SYNC-MIRROR] applied project rev 1 (2 rows)"));

    const QString copy = mirrorRootOf("Show") + "/Show (Mirror).orvelo";
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Decoding the file shows that it is a complete project and not just a file that exists.
    const std::optional<ProjectFile> onDisk = ProjectFile::decode(written.readAll(), nullptr);
    ASSERT_TRUE(onDisk);
    // The copy on disk holds this machine's path under the mirror root, not the /Users/op/Show
    // path that the Primary sent.
    EXPECT_EQ(onDisk->clips[1].filePath, mirrorRootOf("Show") + "/b.mov");
    EXPECT_EQ(backup.recentProjects, QStringList{copy});
    EXPECT_TRUE(
        log.contains("[SYNC-MIRROR] mirrored project on disk at " + copy.toStdString() + " (File → Open Recent)"));
    // The same place is not added to Open Recent twice.
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(2, "Show", rows)});
    EXPECT_EQ(backup.recentProjects.size(), 1);
}

// The late push carries one row where the applied one carried two, so a wrongly applied revision 3
// would show in the row count as well as in the revision.
TEST_F(SyncMirrorApply, OnlyANewerRevisionAppliesUntilTheLinkComesUpAgain) {
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(5, "Show", rows)});
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(3, "Show", rows.mid(0, 1))});
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 5);
    EXPECT_EQ(backup.playlist.items().size(), 2);
    // A push that is dropped as old gets no answer at all, not even a refusal: the one
    // acknowledgement is that of revision 5.
    EXPECT_EQ(backup.acks().size(), 1u);

    // A restarted Primary counts from 1 again.
    backup.linkDown();
    backup.linkUp();
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows.mid(0, 1))});
    // The last applied revision goes down from 5 to 1 here. Without the reset on a new link, a
    // restarted Primary would be ignored until it had counted past 5.
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 1);
    EXPECT_EQ(backup.playlist.items().size(), 1);
}

TEST_F(SyncMirrorApply, AnUndecodablePushIsRefusedAndChangesNothing) {
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    // The JSON breaks off inside its object. The first push gave the Backup a good state, so the
    // test can tell a refusal that keeps it from one that clears it.
    backup.mirror.handle(SyncMessage{SyncMessage::ProjectPush{2, "Show", "{\"clips\": 3", std::nullopt}});
    ASSERT_EQ(backup.acks().size(), 2u);
    EXPECT_EQ(backup.acks()[1].rev, 2);
    EXPECT_FALSE(backup.acks()[1].ok);
    EXPECT_EQ(backup.acks()[1].detail, "undecodable project");
    // The refused revision 2 is acknowledged with ok false but not recorded as applied, so the
    // number still names the project that the rows came from.
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 1);
    EXPECT_EQ(backup.playlist.items().size(), 2);
}

// A rebuild would disturb the clip that is loaded, so differences that mean nothing on this
// machine must not cause one. The Primary's path is such a difference because the Backup resolves
// media to its own paths.
TEST_F(SyncMirrorApply, APushThatChangesNoRowLeavesTheLoadedClipUntouched) {
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    backup.playlist.setCurrentIndex(1);

    struct Case {
        const char* name;
        std::function<void(QList<PlaylistItem>&)> change;
    };
    const std::vector<Case> cases = {
        {"the Primary's own path of a clip",
         [](QList<PlaylistItem>& r) { r[0].url = QUrl::fromLocalFile("/Volumes/X/a.mov"); }},
        {"probed file information", [](QList<PlaylistItem>& r) { r[1].fileInfo.totalFrames = 250; }},
    };
    qint64 rev = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unchanged rows, so the second push also takes back the first
        // case's path. That must not count as a change either.
        QList<PlaylistItem> changed = rows;
        c.change(changed);
        QSignalSpy rebuilt(&backup.playlist, &PlaylistManager::itemsChanged);
        log::Recorder log;
        backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(++rev, "Show", changed)});
        EXPECT_EQ(rebuilt.count(), 0);
        EXPECT_EQ(backup.playlist.currentIndex(), 1);
        // The revision moves on and is acknowledged although no row was touched; otherwise the
        // Primary could not tell that its push had arrived.
        EXPECT_EQ(backup.mirror.lastAppliedRev(), rev);
        EXPECT_TRUE(backup.acks().back().ok);
        EXPECT_TRUE(log.contains(log::format("[SYNC-MIRROR] applied project rev %lld: rows unchanged, no rebuild",
                                             static_cast<long long>(rev))));
    }
}

TEST_F(SyncMirrorApply, AFolderRowsPathDoesNotForceARebuild) {
    PlaylistItem folder(QUrl::fromLocalFile(QStringLiteral("/Users/op/Show")));
    folder.kind = PlaylistItemKind::folder;
    rows.prepend(folder);
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    // Only the path differs from revision 1: the row keeps its id and its kind, so a rebuild could
    // have no other cause.
    rows[0].url = QUrl::fromLocalFile(QStringLiteral("/Users/other/Elsewhere"));
    QSignalSpy rebuilt(&backup.playlist, &PlaylistManager::itemsChanged);
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(2, "Show", rows)});
    EXPECT_EQ(rebuilt.count(), 0);
}

// The current row is followed by its id, while the selection is only cut to the rows that are
// left. The two parts of the test tell these rules apart.
TEST_F(SyncMirrorApply, ARebuildKeepsTheCurrentRowByIdentifierAndTrimsTheSelection) {
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    backup.playlist.setCurrentIndex(1);
    backup.playlist.setSelectedIndex(1);
    backup.playlist.setSelectedIndices({0, 1});

    // A row inserted before the current one: it moves down and stays current.
    QList<PlaylistItem> inserted = rows;
    // The rows become intro, a, b, so the current clip b goes from index 1 to 2. Keeping the
    // number instead of the id would make a the current row.
    inserted.prepend(clipRow(QStringLiteral("/Users/op/Show/intro.mov")));
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(2, "Show", inserted)});
    EXPECT_EQ(backup.playlist.currentIndex(), 2);

    // The current row removed, and the selection past the end.
    backup.playlist.setSelectedIndex(2);
    backup.playlist.setSelectedIndices({0, 2});
    // Only a is left. The current row b is gone, which gives -1, and selected index 2 is past the
    // end and dropped. Index 0 stays selected although it named intro before and names a now.
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(3, "Show", rows.mid(0, 1))});
    EXPECT_EQ(backup.playlist.currentIndex(), -1);
    EXPECT_EQ(backup.playlist.selectedIndex(), -1);
    EXPECT_EQ(backup.playlist.selectedIndices(), PlaylistManager::IndexSet{0});
}

TEST_F(SyncMirrorApply, AStillThatIsLoadedKeepsItsProbedInformationThroughARebuild) {
    rows.append(clipRow(QStringLiteral("/Users/op/Show/logo.png")));
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    // Imitates a probe on this machine: the information is written into the Backup's own row and
    // never into the list the pushes are made from, so the next push cannot bring it along.
    PlaylistItem still = backup.playlist.items()[2];
    still.fileInfo.width = 4096;
    still.fileInfoVersion = QStringLiteral("probed here");
    QList<PlaylistItem> probed = backup.playlist.items();
    probed[2] = still;
    backup.playlist.setItems(probed);
    backup.playlist.setCurrentIndex(2);

    // The first clip is left out, which forces a rebuild and moves the still from index 2 to 1.
    // Its width of 4096 can then only have been carried over from the old row.
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(2, "Show", rows.mid(1))});
    ASSERT_EQ(backup.playlist.currentIndex(), 1);
    EXPECT_EQ(backup.playlist.items()[1].fileInfo.width, 4096);
    EXPECT_EQ(backup.playlist.items()[1].fileInfoVersion, "probed here");
}

TEST_F(SyncMirrorApply, APushDuringADragIsAppliedOnceTheDragEnds) {
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    bool delivered = false;
    QObject::connect(&backup.playlist, &PlaylistManager::isReorderingChanged, [&] {
        // The signal tells of the start and the end of a reorder. Only the start is of use here,
        // and the flag keeps the push from being sent a second time.
        if (!backup.playlist.isReordering() || delivered) return;
        delivered = true;
        backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(2, "Show", rows.mid(0, 1))});
    });
    backup.playlist.moveItems({1}, 0);
    ASSERT_TRUE(delivered);
    // The move is over, yet the push still waits: it is taken up again by a timed retry, not by
    // the end of the reorder itself.
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 1);
    backup.time.advance(SyncMirror::kReorderRetry);
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 2);
    EXPECT_EQ(backup.playlist.items().size(), 1);
}

TEST_F(SyncMirrorApply, MediaThatLandedRebuildTheRowsOnceForEachResolution) {
    // With nothing applied there are no rows to rebuild, and the resolution is not used up by the
    // attempt: the same r1 does rebuild below.
    EXPECT_EQ(backup.mirror.reapplyAfterMediaLanded(QByteArray("r1")), SyncMirror::ReapplyOutcome::nothingApplied);
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});

    // The media resolution now names where a clip was found.
    const QString root = mirrorRootOf("Show");
    QFile map(root + "/mirror-map.json");
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write(QStringLiteral("{\"%1\": \"/srv/media/a.mov\"}").arg(uuidText(rows[0].id)).toUtf8());
    // The text must be on disk before the mirror reads the map, and closing the file flushes it.
    map.close();

    log::Recorder log;
    QSignalSpy applied(&backup.mirror, &SyncMirror::orveloMirrorProjectApplied);
    EXPECT_EQ(backup.mirror.reapplyAfterMediaLanded(QByteArray("r1")), SyncMirror::ReapplyOutcome::rebuilt);
    EXPECT_EQ(backup.playlist.items()[0].filePath(), "/srv/media/a.mov");
    EXPECT_TRUE(log.contains("[SYNC-MIRROR] media or rows changed: rebuilt 2 rows from rev 1"));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(backup.acks().size(), 1u);  // no acknowledgement for a re-application

    // The same resolution with the same map gives the same rows, so a repeated notice does not
    // disturb the playlist.
    EXPECT_EQ(backup.mirror.reapplyAfterMediaLanded(QByteArray("r1")), SyncMirror::ReapplyOutcome::rowsKept);
    EXPECT_TRUE(log.contains("[SYNC-MIRROR] manifest changed nothing: rows kept"));
}

// The project's own extension is kept when it is zkproj, while json becomes orvelo. The colon in
// the pushed name turns into a dash in the file and folder names.
TEST_F(SyncMirrorApply, TheVisibleCopyLandsInTheShowFolderWithTheProjectsOwnExtension) {
    struct Case {
        const char* projectPath;
        const char* expectedName;
    };
    const QString show = backup.folder.filePath(QStringLiteral("Show"));
    QDir().mkpath(show);
    backup.places.localShowFolder = show;
    qint64 rev = 0;
    for (const Case& c : {Case{"/Users/op/Show/Gala.zkproj", "Gala-Night.zkproj"},
                          Case{"/Users/op/Show/Gala.json", "Gala-Night.orvelo"}}) {
        SCOPED_TRACE(c.projectPath);
        // Both pushes carry the same rows, so the second file also shows that the copy is written
        // when no rebuild takes place.
        backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(++rev, "Gala:Night", rows, QString(c.projectPath))});
        EXPECT_TRUE(QFile::exists(show + "/" + c.expectedName));
        EXPECT_EQ(backup.recentProjects.back(), show + "/" + c.expectedName);
    }
    // With a show folder known, the mirror root lies in its hidden .orvelo folder, and only the
    // project copy is put where the operator sees it.
    EXPECT_TRUE(QFile::exists(show + "/.orvelo/Gala-Night"));
}

TEST_F(SyncMirrorApply, TheMirroredProjectIsWrittenAgainAtQuitWithTheMediaResolvedSince) {
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(1, "Show", rows)});
    const QString copy = mirrorRootOf("Show") + "/Show (Mirror).orvelo";
    // The push has already written the copy. Without removing it, the check below would pass even
    // if quitting wrote nothing.
    QFile::remove(copy);
    backup.mirror.persistLatestOnQuit();
    EXPECT_TRUE(QFile::exists(copy));
}

}  // namespace
}  // namespace orvelo
