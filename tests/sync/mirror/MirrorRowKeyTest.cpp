/*
 * Checks the key by which two lists of clip rows are compared. The tests edit copies of one list,
 * which keep their ids, and expect an equal key for differences that do not matter and another key
 * for those that do. The last test takes a document through the project manager into a playlist
 * and expects the key of its rows to match that of the document's clips.
 */
#include "sync/mirror/MirrorRowKey.h"

#include "MirrorTestFiles.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvelo {
namespace {

// The folder keeps the file path and picture size that testClip fills in, so there are file fields
// for the key to ignore.
ProjectClip folderClip(const QString& name) {
    ProjectClip folder = test::testClip(name);
    folder.kind = QStringLiteral("folder");
    return folder;
}

// A folder's path and file name may differ between machines, as may the size and duration read
// from a clip's file; none of these may make equal lists look different.
TEST(MirrorRowKey, IgnoresProbedInformationAndTheFileFieldsOfFolders) {
    const QList<ProjectClip> primary = {folderClip("Act 1"), test::testClip("a.mov")};
    const auto key = settingsKey(primary);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32);

    QList<ProjectClip> backup = primary;
    backup[0].filePath = QStringLiteral("/ORVELO-Folder/elsewhere");
    backup[0].filename = QStringLiteral("elsewhere");
    backup[1].fileInfo.width = 1280;
    backup[1].fileInfo.duration = 12.5;
    EXPECT_EQ(settingsKey(backup), key);
}

TEST(MirrorRowKey, ChangesWithWhatTheOperatorSees) {
    const QList<ProjectClip> clips = {folderClip("Act 1"), test::testClip("a.mov")};
    const auto key = settingsKey(clips);
    // Each edit works on a fresh copy of the list, so a changed key is due to that edit alone.
    const auto changed = [&](auto edit) {
        QList<ProjectClip> edited = clips;
        edit(edited);
        return settingsKey(edited);
    };
    EXPECT_NE(changed([](auto& c) { c[1].filePath = QStringLiteral("/Media/b.mov"); }), key);
    EXPECT_NE(changed([](auto& c) { c[1].filename = QStringLiteral("b.mov"); }), key);
    EXPECT_NE(changed([](auto& c) { c[0].displayName = QStringLiteral("Act 2"); }), key);
    EXPECT_NE(changed([](auto& c) { c[1].isLooping = true; }), key);
    // The order of the rows is part of the key, even when the same clips are present.
    EXPECT_NE(changed([](auto& c) { c.swapItemsAt(0, 1); }), key);
    EXPECT_NE(changed([](auto& c) { c.removeLast(); }), key);
    // A clip row keeps its file fields in the key even though a folder would not.
    EXPECT_NE(changed([](auto& c) { c[1].kind = QStringLiteral("web"); }), key);
}

// An infinite gain gives no key at all. An empty list does have one, so a missing key cannot be
// read as "no rows".
TEST(MirrorRowKey, NoKeyForClipsThatCannotBeEncoded) {
    ProjectClip clip = test::testClip("a.mov");
    clip.gainDB = std::numeric_limits<double>::infinity();
    EXPECT_EQ(settingsKey({clip}), std::nullopt);
    EXPECT_TRUE(settingsKey({}));
}

TEST(MirrorRowKey, RowsBuiltFromADocumentReadBackAsItsClips) {
    ProjectFile document;
    document.clips = {folderClip("Act 1"), test::testClip("a.mov"), test::testClip("b.mov")};
    document.clips[1].isMemberOfPrecedingFolder = true;
    document.clips[2].inFrame = 10;
    PlaylistManager playlist;
    playlist.setItems(ProjectManager::buildItems(document));
    const auto rows = rowsKey(playlist);
    // Two missing keys would compare equal, so the test must stop here if the rows gave none.
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows, settingsKey(document.clips));

    // Moving the in point by one frame, from 10 to 11, shows that the match above was not blind to
    // this field.
    document.clips[2].inFrame = 11;
    EXPECT_NE(rows, settingsKey(document.clips));
}

}  // namespace
}  // namespace orvelo
