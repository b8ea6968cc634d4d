/*
 * Runs media::resolveManifest against real files to check where it looks for a clip and what it
 * reports. A test writes a clip, builds its manifest entry from that file, shapes the entry or the
 * mirror map, and resolves it against a mirror root, a show folder and a home inside one temporary
 * folder. The results compared are the present and missing lists, the returned map, and the log
 * lines caught by the recorder. A clip newly found in the mirror root is mapped by a relative
 * path, one found elsewhere by an absolute path. The recorder is cleared before each table case,
 * so that only that case's lines are compared.
 */
#include "sync/media/MediaResolver.h"

#include "MediaTestFiles.h"
#include "log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <functional>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using MediaFile = SyncMessage::MediaManifest::MediaFile;
using Lines = std::vector<std::string>;

const QString kUuid = QStringLiteral("6f1c0a52-0000-4000-8000-000000000001");

// A Backup's folders in a temporary folder: the project's mirror root, the local show folder,
// this user's home, and a folder outside all of them.
class MediaResolver : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the folder names are ready to use
    // here.
    MediaResolver() {
        for (const QString& folder : {mirror, show, home, outside}) QDir().mkpath(folder);
    }

    // `text` with "{base}" standing for the temporary folder.
    QString at(const char* text) const { return QString::fromUtf8(text).replace("{base}", base); }

    // A clip file written at `path` and its manifest entry, with no place on the Primary yet.
    MediaFile placedClip(const QString& path, int seed = 0) {
        test::writeMediaFile(path, test::patternBytes(1000 + seed, seed));
        MediaFile file = test::manifestEntry(kUuid, path);
        file.originalPath.reset();
        return file;
    }

    media::Resolution resolve(const MediaFile& file, media::MirrorMap map = {}, qint64 instance = 1) {
        const media::ResolutionPlaces places{mirror, show, home, instance};
        return media::resolveManifest({"Gala", {file}}, places, std::move(map));
    }

    QTemporaryDir dir;
    // Canonical, because expected log lines name the resolved target of links and would differ if
    // the temporary folder itself were reached through a link. The members below are built from
    // it, so the order of declaration matters.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString mirror = base + "/mirror/Gala";
    const QString show = base + "/show";
    const QString home = base + "/home";
    const QString outside = base + "/outside";
    log::Recorder recorder;
};

TEST_F(MediaResolver, TriesTheMirrorRootThePrimarysPathThisHomeAndTheShowFolderInTurn) {
    struct Case {
        const char* placedAt;
        const char* originalPath;  // nullptr: none sent
        const char* showRel;       // nullptr: none sent
        qint64 instance;
        const char* mapEntry;  // nullptr: missing
        const char* line;      // nullptr: no line
    };
    // The mirror root and the show folder serve both instances, while the Primary's path and this
    // home are used with instance 1 and not with instance 2. For this home the leading /Users/op1
    // or /home/op1 is exchanged: /Users/op1/Movies/a.mov is looked for at
    // {base}/home/Movies/a.mov. A hit in the mirror root is silent; a hit in another place logs
    // one line.
    const Case cases[] = {
        {"{base}/mirror/Gala/a.mov", "/Users/op1/Movies/a.mov", "Clips/a.mov", 1, "a.mov", nullptr},
        {"{base}/mirror/Gala/a.mov", "/Users/op1/Movies/a.mov", "Clips/a.mov", 2, "a.mov", nullptr},
        {"{base}/home/Movies/a.mov", "{base}/home/Movies/a.mov", nullptr, 1, "{base}/home/Movies/a.mov",
         "[SYNC-MEDIA] a.mov found pre-staged at {base}/home/Movies/a.mov — no transfer"},
        {"{base}/show/Old/a.mov", "{base}/show/Old/a.mov", nullptr, 1, "{base}/show/Old/a.mov",
         "[SYNC-MEDIA] a.mov found pre-staged at {base}/show/Old/a.mov — no transfer"},
        {"{base}/home/Movies/a.mov", "{base}/home/Movies/a.mov", nullptr, 2, nullptr, nullptr},
        {"{base}/home/Movies/a.mov", "/Users/op1/Movies/a.mov", nullptr, 1, "{base}/home/Movies/a.mov",
         "[SYNC-MEDIA] a.mov found under this user's folder at {base}/home/Movies/a.mov — no transfer"},
        {"{base}/home/Movies/a.mov", "/home/op1/Movies/a.mov", nullptr, 1, "{base}/home/Movies/a.mov",
         "[SYNC-MEDIA] a.mov found under this user's folder at {base}/home/Movies/a.mov — no transfer"},
        {"{base}/home/Movies/a.mov", "/Users/op1/Movies/a.mov", nullptr, 2, nullptr, nullptr},
        {"{base}/show/Clips/a.mov", "/Users/op1/ShowA/Clips/a.mov", "Clips/a.mov", 1, "{base}/show/Clips/a.mov",
         "[SYNC-MEDIA] a.mov resolved in show folder — no transfer"},
        {"{base}/show/Clips/a.mov", "/Users/op1/ShowA/Clips/a.mov", "Clips/a.mov", 2, "{base}/show/Clips/a.mov",
         "[SYNC-MEDIA] a.mov resolved in show folder — no transfer"},
        // Without a show-relative path the show folder is not searched.
        {"{base}/show/Clips/a.mov", "/Users/op1/ShowA/Clips/a.mov", nullptr, 1, nullptr, nullptr},
        // A file in none of the places is missing, quietly.
        {"{base}/outside/a.mov", "/Users/op1/Movies/a.mov", "Clips/a.mov", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const QString placedAt = at(c.placedAt);
        MediaFile file = placedClip(placedAt);
        if (c.originalPath) file.originalPath = at(c.originalPath);
        if (c.showRel) file.showRel = QString(c.showRel);
        recorder.clear();

        // The entry for "other" is not in the manifest and has to come through each case
        // untouched.
        const media::Resolution resolution = resolve(file, {{"other", "b.mov"}}, c.instance);

        const std::string label = placedAt.toStdString() + " instance " + std::to_string(c.instance);
        EXPECT_EQ(resolution.present, c.mapEntry ? QStringList{kUuid} : QStringList{}) << label;
        EXPECT_EQ(resolution.missing, c.mapEntry ? QStringList{} : QStringList{kUuid}) << label;
        media::MirrorMap expectedMap{{"other", "b.mov"}};
        if (c.mapEntry) expectedMap.insert(kUuid, at(c.mapEntry));
        EXPECT_EQ(resolution.map, expectedMap) << label;
        EXPECT_EQ(recorder.linesTagged("[SYNC-MEDIA]"), c.line ? Lines{at(c.line).toStdString()} : Lines{}) << label;
        // The clips of all rows have the same bytes, so one left behind could be found by a later
        // row.
        QFile::remove(placedAt);
    }
}

TEST_F(MediaResolver, TheFirstCandidateThatMatchesWins) {
    MediaFile file = placedClip(home + "/Movies/a.mov");
    file.originalPath = home + "/Movies/a.mov";
    file.showRel = "a.mov";
    // The same name and size in the mirror root, with other content; the right file in the
    // show folder too.
    test::writeMediaFile(mirror + "/a.mov", test::patternBytes(file.size, 9));
    QFile::copy(home + "/Movies/a.mov", show + "/a.mov");

    // The mirror root's file agrees in name and length (1000 bytes) and fails on its fingerprint,
    // so the search goes on to the Primary's path. The show folder's copy would match too but
    // comes later.
    const media::Resolution resolution = resolve(file);

    EXPECT_EQ(resolution.present, QStringList{kUuid});
    EXPECT_EQ(resolution.map, (media::MirrorMap{{kUuid, home + "/Movies/a.mov"}}));
    EXPECT_EQ(recorder.linesTagged("[SYNC-MEDIA]"),
              Lines{("[SYNC-MEDIA] a.mov found pre-staged at " + home + "/Movies/a.mov — no transfer").toStdString()});
}

TEST_F(MediaResolver, AMapEntryIsWhereTheFileIsLookedForFirst) {
    struct Case {
        const char* placedAt;
        const char* mapEntry;
    };
    // The entries carry neither a Primary's path nor a show-relative path, so the map is what
    // leads to these files. An entry that still matches is kept as written: the last row stays
    // absolute although it lies in the mirror root, and nothing is logged.
    const Case cases[] = {
        {"{base}/mirror/Gala/Clips/a.mov", "Clips/a.mov"},
        {"{base}/show/Act 1/a.mov", "{base}/show/Act 1/a.mov"},
        {"{base}/home/Movies/a.mov", "{base}/home/Movies/a.mov"},
        {"{base}/mirror/Gala/Clips/a.mov", "{base}/mirror/Gala/Clips/a.mov"},
    };
    for (const Case& c : cases) {
        const MediaFile file = placedClip(at(c.placedAt));
        recorder.clear();
        const media::Resolution resolution = resolve(file, {{kUuid, at(c.mapEntry)}});
        EXPECT_EQ(resolution.present, QStringList{kUuid}) << c.mapEntry;
        EXPECT_EQ(resolution.map, (media::MirrorMap{{kUuid, at(c.mapEntry)}})) << c.mapEntry;
        EXPECT_TRUE(recorder.linesTagged("[SYNC-MEDIA]").empty()) << c.mapEntry;
        QFile::remove(at(c.placedAt));
    }
}

TEST_F(MediaResolver, AMapEntryThatNoLongerMatchesStaysUntilTheFileIsFoundElsewhere) {
    MediaFile file = placedClip(mirror + "/a.mov");
    // The clip's file was changed; the one in the root no longer matches its entry.
    test::writeMediaFile(mirror + "/Clips/a.mov", test::patternBytes(file.size, 5));
    // "gone" belongs to no file in the manifest; it shows that resolving does not prune the map.
    const media::MirrorMap map{{kUuid, "Clips/a.mov"}, {"gone", "/nowhere/x.mov"}};

    media::Resolution resolution = resolve(file, map);
    // The a.mov directly in the mirror root would match, yet it is not used, since the entry
    // Clips/a.mov takes the place of the name. The stale entry is kept rather than removed.
    EXPECT_EQ(resolution.missing, QStringList{kUuid}) << "the entry, not the name, is the mirror root's candidate";
    EXPECT_EQ(resolution.map, map);

    file.showRel = "Clips/a.mov";
    // QFile::copy does not create folders.
    QDir().mkpath(show + "/Clips");
    QFile::copy(mirror + "/a.mov", show + "/Clips/a.mov");
    resolution = resolve(file, map);
    EXPECT_EQ(resolution.present, QStringList{kUuid});
    EXPECT_EQ(resolution.map, (media::MirrorMap{{kUuid, show + "/Clips/a.mov"}, {"gone", "/nowhere/x.mov"}}));
}

TEST_F(MediaResolver, EveryFileIsPresentOrMissingInManifestOrder) {
    std::vector<MediaFile> files;
    for (int index = 0; index < 4; ++index) {
        MediaFile file = placedClip(mirror + "/" + QString::number(index) + ".mov", index);
        // placedClip gives the same uuid each time; without distinct ones the map would hold a
        // single key for all four files.
        file.uuid = "u" + QString::number(index);
        files.push_back(file);
    }
    // Removed only after the entries exist, as an entry needs the file for its size and
    // fingerprint.
    QFile::remove(mirror + "/1.mov");
    QFile::remove(mirror + "/2.mov");
    const media::ResolutionPlaces places{mirror, show, home, 1};
    const media::Resolution resolution = media::resolveManifest({"Gala", files}, places, {});
    EXPECT_EQ(resolution.present, (QStringList{"u0", "u3"}));
    EXPECT_EQ(resolution.missing, (QStringList{"u1", "u2"}));
    EXPECT_EQ(resolution.map, (media::MirrorMap{{"u0", "0.mov"}, {"u3", "3.mov"}}));

    // With nothing to resolve, the map comes back as it was.
    const media::Resolution empty = media::resolveManifest({"Gala", {}}, places, {{"u9", "9.mov"}});
    EXPECT_TRUE(empty.present.isEmpty() && empty.missing.isEmpty());
    EXPECT_EQ(empty.map, (media::MirrorMap{{"u9", "9.mov"}}));
}

TEST_F(MediaResolver, NamesAndPathsFromThePeerNeverLeadOutOfTheirFolders) {
    // Refusing /etc/hostname only tells something where that file exists.
    ASSERT_TRUE(QFileInfo(QStringLiteral("/etc/hostname")).isFile());
    struct Case {
        const char* what;
        // Changes a fresh copy of the entry and an empty map, so one case cannot affect the next.
        std::function<void(MediaFile&, media::MirrorMap&)> shape;
        Lines lines;
    };
    const std::string b = base.toStdString();
    // Each refusal logs one line and leaves the clip missing. Control characters are escaped in
    // that line: a line feed appears as \n and a NUL as \x00, so a name from the peer cannot start
    // a log line of its own. Refused paths are printed unresolved, with their ".." parts in place.
    const Case cases[] = {
        {"a name climbing out of the root",
         [](MediaFile& f, media::MirrorMap&) { f.fileName = "../a.mov"; },
         {"[SYNC-MEDIA] ignoring the file name \"../a.mov\" from the peer: it is not a plain file name"}},
        {"an absolute name",
         [](MediaFile& f, media::MirrorMap&) { f.fileName = "/etc/passwd"; },
         {"[SYNC-MEDIA] ignoring the file name \"/etc/passwd\" from the peer: it is not a plain file name"}},
        {"a name with a folder",
         [](MediaFile& f, media::MirrorMap&) { f.fileName = "Clips/a.mov"; },
         {"[SYNC-MEDIA] ignoring the file name \"Clips/a.mov\" from the peer: it is not a plain file name"}},
        {"a name with a line feed",
         [](MediaFile& f, media::MirrorMap&) { f.fileName = "a\n[SYNC] forged.mov"; },
         {"[SYNC-MEDIA] ignoring the file name \"a\\n[SYNC] forged.mov\" from the peer: it is not a plain file name"}},
        {"a name with a NUL",
         [](MediaFile& f, media::MirrorMap&) { f.fileName = QString("a.mov") + QChar(0) + "x"; },
         {"[SYNC-MEDIA] ignoring the file name \"a.mov\\x00x\" from the peer: it is not a plain file name"}},
        {"a show-relative path climbing out",
         [](MediaFile& f, media::MirrorMap&) { f.showRel = "../outside/a.mov"; },
         {"[SYNC-MEDIA] a.mov: ignoring the show-relative path \"../outside/a.mov\" from the peer: it is not a plain "
          "path below the show folder"}},
        {"a show-relative path to /etc",
         [](MediaFile& f, media::MirrorMap&) { f.showRel = "../../etc"; },
         {"[SYNC-MEDIA] a.mov: ignoring the show-relative path \"../../etc\" from the peer: it is not a plain path "
          "below the show folder"}},
        {"a system file as the Primary's path",
         [](MediaFile& f, media::MirrorMap&) { f.originalPath = "/etc/hostname"; },
         {"[SYNC-MEDIA] a.mov: ignoring /etc/hostname, outside the folders media may come from"}},
        {"the Primary's path outside every folder",
         [&](MediaFile& f, media::MirrorMap&) { f.originalPath = outside + "/a.mov"; },
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/outside/a.mov, outside the folders media may come from"}},
        {"the Primary's path climbing out of this home",
         [&](MediaFile& f, media::MirrorMap&) { f.originalPath = home + "/../outside/a.mov"; },
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/home/../outside/a.mov, outside the folders media may come from"}},
        {"a Primary's path with a NUL",
         [&](MediaFile& f, media::MirrorMap&) { f.originalPath = outside + "/a.mov" + QChar(0) + "x"; },
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/outside/a.mov\\x00x, outside the folders media may come from"}},
        {"a relative path as the Primary's path",
         [](MediaFile& f, media::MirrorMap&) { f.originalPath = "a.mov"; },
         {"[SYNC-MEDIA] a.mov: ignoring a.mov, outside the folders media may come from"}},
        {"a map entry outside every folder",
         [&](MediaFile& f, media::MirrorMap& map) { map.insert(f.uuid, outside + "/a.mov"); },
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/outside/a.mov, outside the folders media may come from"}},
        {"a relative map entry climbing out of the root",
         [](MediaFile& f, media::MirrorMap& map) { map.insert(f.uuid, "../../outside/a.mov"); },
         {"[SYNC-MEDIA] a.mov: ignoring " + b +
          "/mirror/Gala/../../outside/a.mov, outside the folders media may come from"}},
    };
    // The file sits where each hostile text points: only the rules keep it out.
    const MediaFile clip = placedClip(outside + "/a.mov");
    // From mirror/Gala, "../a.mov" would reach this copy, and the map entry "../../outside/a.mov"
    // the clip itself. The root holds no a.mov of its own, so the other cases cannot succeed by
    // the plain name.
    QFile::copy(outside + "/a.mov", base + "/mirror/a.mov");
    QFile::copy(outside + "/a.mov", base + "/a.mov");
    QDir().mkpath(mirror + "/Clips");
    QFile::copy(outside + "/a.mov", mirror + "/Clips/a.mov");
    for (const Case& c : cases) {
        MediaFile file = clip;
        media::MirrorMap map;
        c.shape(file, map);
        const media::MirrorMap mapBefore = map;
        recorder.clear();
        const media::Resolution resolution = resolve(file, map);
        EXPECT_EQ(resolution.missing, QStringList{kUuid}) << c.what;
        // A refused map entry is not dropped from the map.
        EXPECT_EQ(resolution.map, mapBefore) << c.what;
        EXPECT_EQ(recorder.linesTagged("[SYNC-MEDIA]"), c.lines) << c.what;
    }
}

TEST_F(MediaResolver, ALinkIsFollowedAndUsedOnlyWhenItStaysInItsFolder) {
    const MediaFile clip = placedClip(outside + "/a.mov");
    const std::string b = base.toStdString();
    struct Case {
        const char* what;
        // Sets up the links for one case and may point the entry at them.
        std::function<void(MediaFile&)> plant;
        bool present;
        Lines lines;
    };
    // The linked file has the right bytes in each case, so the verdict depends on where the link
    // ends. Containment is judged on the resolved target, not on the path that was tried:
    // show/Clips/a.mov lies in the show folder by name but resolves to outside/a.mov.
    const Case cases[] = {
        {"a link in the mirror root to a file outside",
         [&](MediaFile&) { test::makeSymlink(outside + "/a.mov", mirror + "/a.mov"); },
         false,
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/mirror/Gala/a.mov, which leads to " + b +
          "/outside/a.mov outside the folders media may come from"}},
        {"a linked folder in the show folder",
         [&](MediaFile& f) {
             test::makeSymlink(outside, show + "/Clips");
             f.showRel = "Clips/a.mov";
         },
         false,
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/show/Clips/a.mov, which leads to " + b +
          "/outside/a.mov outside the folders media may come from"}},
        {"a linked folder in this home",
         [&](MediaFile& f) {
             // The Primary's path below becomes home/Movies/a.mov on this machine, and Movies is
             // the link.
             test::makeSymlink(outside, home + "/Movies");
             f.originalPath = "/Users/op1/Movies/a.mov";
         },
         false,
         {"[SYNC-MEDIA] a.mov: ignoring " + b + "/home/Movies/a.mov, which leads to " + b +
          "/outside/a.mov outside the folders media may come from"}},
        {"a link in the mirror root to a file inside it",
         [&](MediaFile&) {
             QDir().mkpath(mirror + "/Store");
             QFile::copy(outside + "/a.mov", mirror + "/Store/a.mov");
             test::makeSymlink(mirror + "/Store/a.mov", mirror + "/a.mov");
         },
         true,
         {}},
        {"a link in the show folder to a file in it",
         [&](MediaFile& f) {
             QFile::copy(outside + "/a.mov", show + "/real.mov");
             // A relative link target counts from the link's own folder, so this leads to
             // show/real.mov.
             test::makeSymlink("real.mov", show + "/a.mov");
             f.showRel = "a.mov";
         },
         true,
         {"[SYNC-MEDIA] a.mov resolved in show folder — no transfer"}},
    };
    for (const Case& c : cases) {
        // Links and copies of the previous case must go, or planting the next could fail on a name
        // already taken. The outside folder stays, as it holds the clip that is linked and copied.
        for (const QString& folder : {mirror, show, home}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        MediaFile file = clip;
        c.plant(file);
        recorder.clear();
        const media::Resolution resolution = resolve(file);
        EXPECT_EQ(resolution.present.size() == 1, c.present) << c.what;
        EXPECT_EQ(recorder.linesTagged("[SYNC-MEDIA]"), c.lines) << c.what;
    }
}

TEST_F(MediaResolver, FoldersGivenThroughLinksStillHoldTheirFiles) {
    // The home folder and the Primary's path are both spelled through the link, while the file is
    // written to the real home. The map keeps the link's spelling, so resolving serves the check
    // and does not change the stored path.
    test::makeSymlink(home, base + "/home-link");
    MediaFile file = placedClip(home + "/Movies/a.mov");
    file.originalPath = base + "/home-link/Movies/a.mov";
    const media::ResolutionPlaces places{mirror, show, base + "/home-link", 1};
    const media::Resolution resolution = media::resolveManifest({"Gala", {file}}, places, {});
    EXPECT_EQ(resolution.present, QStringList{kUuid});
    EXPECT_EQ(resolution.map.value(kUuid), base + "/home-link/Movies/a.mov");
}

TEST_F(MediaResolver, AFifoAtThePrimarysPathDoesNotHoldUpThePass) {
    // The entry comes from a real clip outside, so it carries a valid size and fingerprint; the
    // path it is then given is a FIFO. Being neither a match nor out of bounds, the FIFO leaves
    // the clip missing without a log line.
    MediaFile file = placedClip(outside + "/a.mov");
    const QString fifo = home + "/Movies/a.mov";
    test::makeFifo(fifo);
    file.originalPath = fifo;
    // Declared outside the worker's function, which fills it; it is read only once the worker has
    // come back.
    media::Resolution resolution;
    const bool returned =
        test::returnsInTime([&] { resolution = resolve(file); },
                            [&] { ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)); });
    ASSERT_TRUE(returned) << "the pass blocked on a FIFO";
    EXPECT_EQ(resolution.missing, QStringList{kUuid});
    EXPECT_TRUE(recorder.linesTagged("[SYNC-MEDIA]").empty());
}

}  // namespace
}  // namespace orvelo
