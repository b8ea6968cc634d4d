/*
 * Checks that a mirror map saved in a root folder reads back unchanged, and how reading and saving
 * behave with bad content and unusable places. The fixture gives each test its own temporary
 * folder, which serves as the root. The map file lies directly inside it, so tests can also plant
 * or inspect it without the library.
 */
#include "sync/media/MirrorMap.h"

#include "MediaTestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

class MirrorMapFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString mapPath = dir.filePath(media::kMirrorMapName);
};

TEST_F(MirrorMapFile, WhatIsSavedReadsBackAsIs) {
    // The third entry brings in quotes and an accented letter, which must survive the JSON
    // escaping and encoding.
    const media::MirrorMap map = {
        {"6f1c0a52-0000-4000-8000-000000000001", "a.mov"},
        {"6f1c0a52-0000-4000-8000-000000000002", "Clips/b.mov"},
        {"6f1c0a52-0000-4000-8000-000000000003", "/home/op2/Movies/Été \"final\".mov"},
    };
    media::saveMirrorMap(map, root);
    EXPECT_EQ(media::readMirrorMap(root), map);
    QFile file(mapPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains('\n')) << "written compactly";

    // An empty map is written out as a file, not expressed by deleting it.
    media::saveMirrorMap({}, root);
    EXPECT_TRUE(media::readMirrorMap(root).isEmpty());
    EXPECT_TRUE(QFile::exists(mapPath));
}

TEST_F(MirrorMapFile, AnythingButOneObjectOfTextsReadsAsEmpty) {
    // One bad value discards the whole map: with "v" null, the valid entry for "u" is dropped too.
    const QByteArray contents[] = {
        "",
        "not json",
        "[\"a\"]",
        "\"a\"",
        "{\"u\": 5}",
        "{\"u\": \"a.mov\", \"v\": null}",
        "{\"u\": {\"a\": \"b\"}}",
        "{\"u\": \"a.mov\"",
        QByteArray("{\"u\": \"a\0.mov\"}", 16),
    };
    for (const QByteArray& content : contents) {
        test::writeMediaFile(mapPath, content);
        EXPECT_TRUE(media::readMirrorMap(root).isEmpty()) << content.toStdString();
    }
    EXPECT_TRUE(media::readMirrorMap(dir.filePath("no such root")).isEmpty());
}

TEST_F(MirrorMapFile, AMapThatCannotBeWrittenIsLeftForTheNextPass) {
    media::saveMirrorMap({{"u", "a.mov"}}, dir.filePath("no such root"));
    // Saving does not create the root it is given.
    EXPECT_FALSE(QFile::exists(dir.filePath("no such root")));
    // A folder in the map's place cannot be replaced by a file.
    QDir().mkpath(mapPath);
    media::saveMirrorMap({{"u", "a.mov"}}, root);
    EXPECT_TRUE(QFileInfo(mapPath).isDir());
}

}  // namespace
}  // namespace orvelo
