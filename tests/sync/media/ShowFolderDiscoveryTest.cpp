#include "sync/media/ShowFolderDiscovery.h"

#include "MediaTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using MediaFile = SyncMessage::MediaManifest::MediaFile;

// The hits a search would give, listed by the test.
class ListedSearch final : public media::FileNameSearch {
public:
    QStringList paths(const QString& fileName) const override { return hits.value(fileName); }
    QHash<QString, QStringList> hits;
};

class ShowFolderDiscovery : public ::testing::Test {
protected:
    // The clip as the Primary describes it: written at `path` here too.
    MediaFile clip(const QString& uuid, const QString& path, const QString& showRel, int seed) {
        test::writeMediaFile(path, test::patternBytes(500 + seed, seed));
        MediaFile file = test::manifestEntry(uuid, path);
        file.showRel = showRel;
        return file;
    }
    // A copy of the clip's file at `path`, or a file of its name and size with other content.
    void place(const MediaFile& file, const QString& path, bool sameContent = true) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (sameContent)
            ASSERT_TRUE(QFile::copy(*file.originalPath, path)) << path.toStdString();
        else
            test::writeMediaFile(path, test::patternBytes(file.size, 77));
    }

    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString primary = base + "/primary/ShowA";
};

TEST_F(ShowFolderDiscovery, ALoneFileTakesTheFirstHitThatEndsInItsPathAndMatches) {
    const MediaFile a = clip("u1", primary + "/Clips/a.mov", "Clips/a.mov", 1);
    place(a, base + "/elsewhere/a.mov");
    place(a, base + "/wrong/Clips/a.mov", false);
    place(a, base + "/first/Clips/a.mov");
    place(a, base + "/second/Clips/a.mov");
    ListedSearch search;
    search.hits["a.mov"] = {base + "/elsewhere/a.mov", base + "/wrong/Clips/a.mov", base + "/missing/Clips/a.mov",
                            base + "/first/Clips/a.mov", base + "/second/Clips/a.mov"};
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a}}, search), base + "/first");

    search.hits["a.mov"] = {base + "/elsewhere/a.mov", base + "/wrong/Clips/a.mov"};
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a}}, search), std::nullopt);
}

TEST_F(ShowFolderDiscovery, WithSeveralFilesAHitNeedsAnotherFileUnderTheSameFolder) {
    const MediaFile a = clip("u1", primary + "/Clips/a.mov", "Clips/a.mov", 1);
    const MediaFile b = clip("u2", primary + "/b.mov", "b.mov", 2);
    const MediaFile c = clip("u3", primary + "/Sound/c.wav", "Sound/c.wav", 3);
    // An old copy of a alone, a copy where b differs, and the real show folder holding c.
    place(a, base + "/old/Clips/a.mov");
    place(a, base + "/stale/Clips/a.mov");
    place(b, base + "/stale/b.mov", false);
    place(a, base + "/show/Clips/a.mov");
    place(c, base + "/show/Sound/c.wav");
    ListedSearch search;
    search.hits["a.mov"] = {base + "/old/Clips/a.mov", base + "/stale/Clips/a.mov", base + "/show/Clips/a.mov"};
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a, b, c}}, search), base + "/show");

    // Nothing confirms a hit: no folder.
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a, b}}, search), std::nullopt);
}

TEST_F(ShowFolderDiscovery, OnlyFilesWithASafeShowRelativePathTakePart) {
    MediaFile a = clip("u1", primary + "/Clips/a.mov", "Clips/a.mov", 1);
    MediaFile b = clip("u2", primary + "/b.mov", "b.mov", 2);
    place(a, base + "/show/Clips/a.mov");
    place(b, base + "/b.mov");
    ListedSearch search;
    search.hits["a.mov"] = {base + "/show/Clips/a.mov"};
    search.hits["b.mov"] = {base + "/b.mov"};

    // b without a show-relative path, or with one that climbs out: a is alone.
    for (const std::optional<QString>& showRel : {std::optional<QString>(), std::optional<QString>("../b.mov")}) {
        b.showRel = showRel;
        EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a, b}}, search), base + "/show");
    }
    // The same clip listed twice has no other to confirm it.
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a, a}}, search), base + "/show");

    a.showRel.reset();
    b.showRel.reset();
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a, b}}, search), std::nullopt);
    a.showRel = "../../Clips/a.mov";
    search.hits["a.mov"] = {base + "/show/../../Clips/a.mov"};
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a}}, search), std::nullopt);
}

TEST_F(ShowFolderDiscovery, FindsTheShowFolderOnThisDisk) {
    const MediaFile a = clip("u1", primary + "/Clips/a.mov", "Clips/a.mov", 1);
    const MediaFile b = clip("u2", primary + "/b.mov", "b.mov", 2);
    const QString disk = base + "/disk";
    // An old copy of a alone lies nearer the top, and is found first.
    place(a, disk + "/ShowA/Clips/a.mov");
    place(a, disk + "/Shows/ShowA/Clips/a.mov");
    place(b, disk + "/Shows/ShowA/b.mov");
    const media::BoundedFileNameSearch search({disk});
    EXPECT_EQ(media::discoverLocalShowFolder({"Gala", {a, b}}, search), disk + "/Shows/ShowA");
}

}  // namespace
}  // namespace orvelo
