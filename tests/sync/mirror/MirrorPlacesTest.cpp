/*
 * Checks where the visible copy of a mirrored project is put. A second copy on the machine gets
 * the mirror copy in the root; otherwise a show folder is used when there is one, and without it
 * the Primary's path is carried over to this home. Whatever cannot be carried over falls back to
 * the mirror copy. The paths are only worked out and compared, so no project file is written.
 */
#include "sync/mirror/MirrorPlaces.h"

#include "MirrorTestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// HOME points at a temporary folder in which Shows/Gala is the one project folder made, so a test
// decides by the path it passes whether the place exists here. The root is compared as text and
// need not exist.
class VisibleCopy : public ::testing::Test {
protected:
    VisibleCopy() { QDir().mkpath(home.path() + "/Shows/Gala"); }

    test::TemporaryHome home;
    QTemporaryDir show;
    const QString root = QStringLiteral("/AppData/ORVELO/Mirror/Gala");
    const QString mirrorCopy = root + "/Gala (Mirror).orvelo";
};

// The Primary's path gives the extension alone, in lower case: "Gala.ZKPROJ" leads to
// "Gala.zkproj". Any other ending, or no path, gives ".orvelo".
TEST_F(VisibleCopy, InTheShowFolderWithThePrimarysProjectExtension) {
    const MirrorFolderPlaces places{show.path(), "/AppData/ORVELO", 1};
    const std::pair<std::optional<QString>, QString> cases[] = {
        {"/Users/op1/Shows/Gala.zkproj", show.path() + "/Gala.zkproj"},
        {"/Users/op1/Shows/Gala.ZKPROJ", show.path() + "/Gala.zkproj"},
        {"/Users/op1/Shows/Gala.json", show.path() + "/Gala.orvelo"},
        {"/Users/op1/.bashrc", show.path() + "/Gala.orvelo"},
        {std::nullopt, show.path() + "/Gala.orvelo"},
    };
    for (const auto& [primaryPath, expected] : cases)
        EXPECT_EQ(visibleCopyPath(primaryPath, "Gala", root, places), expected)
            << primaryPath.value_or("none").toStdString();
    // The file name comes from the cleaned project name and not from the Primary's file, so
    // "Show.orvelo" becomes "Show-Act-1.orvelo".
    EXPECT_EQ(visibleCopyPath("/x/Show.orvelo", "Show/Act:1", root, places), show.path() + "/Show-Act-1.orvelo");
    EXPECT_EQ(visibleCopyPath("/x/y.orvelo", "..", root, places), show.path() + "/Project.orvelo");
}

// The home part of the path is exchanged and the rest kept: "/Users/op1" or "/home/op1" before
// "/Shows/Gala/Gala.orvelo" becomes this home. The folder must already exist, and a path that
// climbs with ".." is refused even when it starts in a home.
TEST_F(VisibleCopy, WithoutAShowFolderAtTheSamePlaceInThisHome) {
    const MirrorFolderPlaces places{"", "/AppData/ORVELO", 1};
    const QString h = home.path();
    const std::pair<std::optional<QString>, QString> cases[] = {
        {"/Users/op1/Shows/Gala/Gala.orvelo", h + "/Shows/Gala/Gala.orvelo"},
        {"/home/op1/Shows/Gala/Gala.zkproj", h + "/Shows/Gala/Gala.zkproj"},
        {h + "/Shows/Gala/Gala.orvelo", h + "/Shows/Gala/Gala.orvelo"},
        // The folder does not exist here.
        {"/Users/op1/Elsewhere/Gala.orvelo", mirrorCopy},
        // Not in any home.
        {"/Volumes/Share/Gala.orvelo", mirrorCopy},
        {"/etc/Gala.orvelo", mirrorCopy},
        // Not a project file name: never a place for the copy.
        {"/Users/op1/.bashrc", mirrorCopy},
        {"/Users/op1/.orvelo", mirrorCopy},
        {"/Users/op1/Shows/Gala/Gala.json", mirrorCopy},
        {"/Users/op1/../../etc/x.orvelo", mirrorCopy},
        {h + "/../x.orvelo", mirrorCopy},
        {"", mirrorCopy},
        {std::nullopt, mirrorCopy},
    };
    for (const auto& [primaryPath, expected] : cases)
        EXPECT_EQ(visibleCopyPath(primaryPath, "Gala", root, places), expected)
            << primaryPath.value_or("none").toStdString();
}

// The same path with copy number 1 gives Gala.zkproj in the show folder; the number 2 alone
// changes the result, which keeps two copies from sharing one visible file.
TEST_F(VisibleCopy, ASecondCopyOnOneMachineUsesTheMirrorCopy) {
    const MirrorFolderPlaces places{show.path(), "/AppData/ORVELO", 2};
    EXPECT_EQ(visibleCopyPath("/Users/op1/Shows/Gala.zkproj", "Gala", root, places), mirrorCopy);
}

}  // namespace
}  // namespace orvelo
