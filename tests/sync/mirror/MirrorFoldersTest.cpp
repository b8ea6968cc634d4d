/*
 * Checks how a project name becomes a folder or file name for the mirror, and which paths result.
 * The name cleaning and root path are compared as plain text, and the show folder case reads a
 * temporary settings store. The last two cases work with real files and links in a temporary
 * folder, because asking for the mirror copy's path also looks at the disk and deletes old copies
 * there.
 */
#include "sync/mirror/MirrorFolders.h"

#include "../../settings/SettingsTestStore.h"
#include "MirrorTestFiles.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// Separators and control characters are replaced one for one: the three slashes of "a/../../b"
// give three dashes. Dots inside a name stay, as they are harmless once no slash is left. A name
// that is empty, "." or ".." as a whole becomes "Project", since it would otherwise stand for the
// folder itself or its parent.
TEST(MirrorFolders, SafeNameIsOneHarmlessFileName) {
    const std::pair<QString, QString> cases[] = {
        {"Show/Act:1", "Show-Act-1"},
        {"", "Project"},
        {"Gala 2025", "Gala 2025"},
        {".", "Project"},
        {"..", "Project"},
        {"../x", "..-x"},
        {"a/../../b", "a-..-..-b"},
        {"/", "-"},
        {QString("line\nbreak\ttab") + QChar(0x7f) + QChar(0x85), "line-break-tab--"},
        {".hidden", ".hidden"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(safeProjectName(name), safe) << name.toStdString();
}

// A show folder wins and holds the root below its .orvelo folder. With an empty show folder the
// root moves to the application data, where copy 2 gets "Mirror-2", so two copies on one machine
// do not share a root.
TEST(MirrorFolders, RootIsInTheShowFolderOrTheApplicationData) {
    const MirrorFolderPlaces show{"/Volumes/Show", "/AppData/ORVELO", 1};
    EXPECT_EQ(mirrorRoot("Show/Act:1", show), QString("/Volumes/Show/.orvelo/Show-Act-1"));
    const MirrorFolderPlaces first{"", "/AppData/ORVELO", 1};
    EXPECT_EQ(mirrorRoot("Gala", first), QString("/AppData/ORVELO/Mirror/Gala"));
    const MirrorFolderPlaces second{"", "/AppData/ORVELO", 2};
    EXPECT_EQ(mirrorRoot("Gala", second), QString("/AppData/ORVELO/Mirror-2/Gala"));
    EXPECT_EQ(mirrorRoot("", second), QString("/AppData/ORVELO/Mirror-2/Project"));
    // A traversing name stays one folder below the mirror folders.
    EXPECT_EQ(mirrorRoot("..", show), QString("/Volumes/Show/.orvelo/Project"));
    EXPECT_EQ(mirrorRoot("../../etc", first), QString("/AppData/ORVELO/Mirror/..-..-etc"));
}

// Copies 0 and 1 read the machine's own show folder. Copy 2 reads the remote path, which is empty
// until the store holds one; the second call finds the value written in between, so a result must
// not be kept from the first.
TEST(MirrorFolders, BackupShowFolderOfASecondCopyIsThePrimarysRemoteOne) {
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    settings.syncShowFolderPath.set(QStringLiteral("/Volumes/Local"));
    EXPECT_EQ(backupLocalShowFolder(settings, 1), QString("/Volumes/Local"));
    EXPECT_EQ(backupLocalShowFolder(settings, 0), QString("/Volumes/Local"));
    EXPECT_EQ(backupLocalShowFolder(settings, 2), QString());
    fixture.store().setString("appSettings.sync.remoteShowFolderPath", "/Volumes/Remote");
    EXPECT_EQ(backupLocalShowFolder(settings, 2), QString("/Volumes/Remote"));
}

// The names are chosen to aim at files that must survive: "../x" would reach the file beside the
// root and "sub/y" the one in the subfolder if their slashes were not replaced before the path is
// built.
TEST(MirrorFolders, MirrorCopyDeletesTheLegacyCopiesOfTheRootOnly) {
    QTemporaryDir base;
    const QString root = base.filePath("root");
    for (const char* name : {"root/mirror.zkproj", "root/Gala (Mirror).zkproj", "root/keep.zkproj", "x (Mirror).zkproj",
                             "root/sub/y (Mirror).zkproj"})
        test::writeTestFile(base.filePath(name), "old");

    EXPECT_EQ(mirrorProjectPath(root, "Gala"), root + "/Gala (Mirror).orvelo");
    EXPECT_EQ(mirrorProjectPath(root, "../x"), root + "/..-x (Mirror).orvelo");
    EXPECT_EQ(mirrorProjectPath(root, "sub/y"), root + "/sub-y (Mirror).orvelo");
    EXPECT_EQ(mirrorProjectPath(root, "Show/Act:1"), root + "/Show-Act-1 (Mirror).orvelo");

    // These checks must follow the calls above, which delete the old copies while working out the
    // path. keep.zkproj has the old extension but not a mirror copy's name, so it stays.
    EXPECT_FALSE(QFile::exists(base.filePath("root/mirror.zkproj")));
    EXPECT_FALSE(QFile::exists(base.filePath("root/Gala (Mirror).zkproj")));
    EXPECT_TRUE(QFile::exists(base.filePath("root/keep.zkproj")));
    EXPECT_TRUE(QFile::exists(base.filePath("x (Mirror).zkproj")));
    EXPECT_TRUE(QFile::exists(base.filePath("root/sub/y (Mirror).zkproj")));
}

TEST(MirrorFolders, MirrorCopyThatLinksOutOfTheRootIsRefused) {
    QTemporaryDir base;
    const QString root = base.filePath("root");
    // QFile::link does not create missing folders, so the root has to exist before the first link
    // is made.
    QDir().mkpath(root);
    test::writeTestFile(base.filePath("outside.txt"), "keep");
    ASSERT_TRUE(QFile::link(base.filePath("outside.txt"), root + "/Gala (Mirror).orvelo"));
    // QFile::exists is false for a link whose target is missing, so a check for existence alone
    // would take this name as free, and a write through it could create the target outside the
    // root.
    ASSERT_TRUE(QFile::link(base.filePath("nowhere"), root + "/Dangling (Mirror).orvelo"));
    test::writeTestFile(root + "/inside.orvelo", "mine");
    ASSERT_TRUE(QFile::link(root + "/inside.orvelo", root + "/Linked (Mirror).orvelo"));

    EXPECT_EQ(mirrorProjectPath(root, "Gala"), std::nullopt);
    EXPECT_EQ(mirrorProjectPath(root, "Dangling"), std::nullopt);
    // A link that ends inside the root is accepted, and the result is the link's own path rather
    // than its target's.
    EXPECT_EQ(mirrorProjectPath(root, "Linked"), root + "/Linked (Mirror).orvelo");
    EXPECT_EQ(mirrorProjectPath(base.filePath("not yet made"), "Gala"),
              base.filePath("not yet made") + "/Gala (Mirror).orvelo");
}

}  // namespace
}  // namespace orvelo
