/*
 * Checks how a received document's clip paths are pointed at this machine's files. Each test
 * writes mirror-map.json into a temporary root, builds a document from test clips and compares the
 * paths that remapPaths returns. An entry found under the clip's id comes first, and the file name
 * in the root is the fallback. The media files themselves are never created, so the results do not
 * depend on their presence.
 */
#include "sync/mirror/MirrorRemap.h"

#include "MirrorTestFiles.h"
#include "model/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// The base folder must be declared before the root, whose initializer asks it for a path.
class MirrorRemap : public ::testing::Test {
protected:
    // Keys are clip ids as text and values are paths. Writing replaces the whole file, so nothing
    // remains of an earlier map.
    void writeMap(const QJsonObject& map) {
        test::writeTestFile(root + "/mirror-map.json", QJsonDocument(map).toJson(QJsonDocument::Compact));
    }
    ProjectFile documentOf(const QList<ProjectClip>& clips) {
        ProjectFile document;
        document.name = QStringLiteral("Gala");
        document.createdDate = 1.0;
        document.modifiedDate = 2.0;
        document.settings = ProjectSettings{};
        document.clips = clips;
        return document;
    }

    QTemporaryDir base;
    const QString root = base.filePath("Mirror/Gala");
};

// A relative entry is joined to the root, an absolute one is taken as it is, and a clip without an
// entry gets its file name in the root. Folders and web rows with an address have no file to find
// and stay untouched.
TEST_F(MirrorRemap, PointsEachFileRowAtTheMapOrItsNameInTheRoot) {
    ProjectClip relative = test::testClip("a.mov");
    ProjectClip absolute = test::testClip("b.mov");
    ProjectClip missing = test::testClip("c.mov");
    ProjectClip folder = test::testClip("Act 1");
    folder.kind = QStringLiteral("folder");
    ProjectClip web = test::testClip("page");
    web.kind = QStringLiteral("web");
    web.webURL = QStringLiteral("https://example.org/");
    // The kind alone does not exempt a row: without an address a web row is treated as a file and
    // ends at d.mov in the root.
    ProjectClip webWithoutAddress = test::testClip("d.mov");
    webWithoutAddress.kind = QStringLiteral("web");
    webWithoutAddress.webURL = QString();
    writeMap({{uuidText(relative.id), "Clips/a.mov"}, {uuidText(absolute.id), "/Volumes/Media/b.mov"}});

    const ProjectFile document = documentOf({relative, absolute, missing, folder, web, webWithoutAddress});
    const ProjectFile remapped = remapPaths(document, root);

    ASSERT_EQ(remapped.clips.size(), 6);
    EXPECT_EQ(remapped.clips[0].filePath, root + "/Clips/a.mov");
    EXPECT_EQ(remapped.clips[1].filePath, QString("/Volumes/Media/b.mov"));
    EXPECT_EQ(remapped.clips[2].filePath, root + "/c.mov");
    EXPECT_EQ(remapped.clips[3], folder);
    EXPECT_EQ(remapped.clips[4], web);
    EXPECT_EQ(remapped.clips[5].filePath, root + "/d.mov");
    // Everything but the paths is the document's.
    ProjectFile pathsRestored = remapped;
    // Putting the old paths back lets one comparison cover all other fields, including the name,
    // the dates and the settings.
    for (qsizetype index = 0; index < pathsRestored.clips.size(); ++index)
        pathsRestored.clips[index].filePath = document.clips[index].filePath;
    EXPECT_EQ(pathsRestored, document);
}

// The four maps are text that is not JSON, an array instead of an object, an entry that is not a
// string, and an empty file. Each must lead to the file name in the root, as a root that does not
// exist does.
TEST_F(MirrorRemap, UnreadableMapReadsAsEmpty) {
    const ProjectClip clip = test::testClip("a.mov");
    const QByteArray maps[] = {"not json", "[\"a\"]", "{\"" + uuidText(clip.id).toUtf8() + "\": 5}", ""};
    for (const QByteArray& map : maps) {
        test::writeTestFile(root + "/mirror-map.json", map);
        EXPECT_EQ(remapPaths(documentOf({clip}), root).clips[0].filePath, root + "/a.mov") << map.toStdString();
    }
    EXPECT_EQ(remapPaths(documentOf({clip}), base.filePath("no such root")).clips[0].filePath,
              base.filePath("no such root") + "/a.mov");
}

// "Clips/../../a.mov" climbs one folder above the root, so the entry is dropped for the file name.
// "Clips/../a.mov" stays inside and is kept as written. Of a file name just the part after the
// last slash counts; if that is empty, "." or "..", the path is left empty instead of naming a
// folder.
TEST_F(MirrorRemap, NamesAndEntriesNeverLeadOutOfTheRoot) {
    struct Case {
        const char* filename;
        const char* mapEntry;  // nullptr: no entry
        QString expected;
    };
    const Case cases[] = {
        {"a.mov", "../../etc/passwd", root + "/a.mov"},
        {"a.mov", "Clips/../../a.mov", root + "/a.mov"},
        {"a.mov", "Clips/../a.mov", root + "/Clips/../a.mov"},
        {"a.mov", ".", root + "/a.mov"},
        {"../x.mov", nullptr, root + "/x.mov"},
        {"a/../../b.mov", nullptr, root + "/b.mov"},
        {"/etc/passwd", nullptr, root + "/passwd"},
        {"..", nullptr, ""},
        {".", nullptr, ""},
        {"", nullptr, ""},
        {"Clips/", nullptr, ""},
    };
    for (const Case& c : cases) {
        ProjectClip clip = test::testClip(c.filename);
        // Each test clip has a new id, so the map is written again for each case; an empty object
        // stands for no entry.
        writeMap(c.mapEntry ? QJsonObject{{uuidText(clip.id), c.mapEntry}} : QJsonObject{});
        EXPECT_EQ(remapPaths(documentOf({clip}), root).clips[0].filePath, c.expected)
            << c.filename << " / " << (c.mapEntry ? c.mapEntry : "no entry");
    }
}

}  // namespace
}  // namespace orvelo
