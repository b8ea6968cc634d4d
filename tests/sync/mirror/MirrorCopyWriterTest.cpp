/*
 * Checks the two ways a project document is written to disk: the mirror copy, which may land only
 * inside its own root, and the visible copy, which may land only in the show folder or the home
 * folder. Each test works in temporary folders for the home, the show and a place outside both.
 * Refusals are checked twice over: by the reason in the result, and by comparing the files on disk
 * before and after, since a refused write must leave nothing behind.
 */
#include "sync/mirror/MirrorCopyWriter.h"

#include "MirrorTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace orvelo {
namespace {

class MirrorCopyWriter : public ::testing::Test {
protected:
    MirrorCopyWriter() {
        // The outside folder holds exactly these two files, and a test below counts on that
        // number. One is a valid project document, so a write that reached it through a link could
        // not be refused for its content.
        test::writeTestFile(outside.filePath("target.orvelo"), test::testProjectDocument("Theirs"));
        test::writeTestFile(outside.filePath("notes.txt"), "keep me");
    }

    // Looks through both allowed folders for temporary files by the .part- in their names; a
    // finished write must leave only the project file.
    void expectNoPartFileLeft() {
        for (const QString& folder : {show.path(), home.path()})
            for (const QString& file : test::filesBelow(folder).keys())
                EXPECT_FALSE(file.contains(".part-")) << file.toStdString();
    }

    test::TemporaryHome home;
    QTemporaryDir show;
    QTemporaryDir outside;
    // Members are initialised in the order they are declared, so this has to stay below show and
    // home, whose paths it takes.
    const MirrorFolderPlaces places{show.path(), home.path() + "/AppData/ORVELO", 1};
    const QByteArray bytes = test::testProjectDocument("Gala");
};

TEST_F(MirrorCopyWriter, MirrorCopyIsWrittenInsideItsRootOnly) {
    const QString root = show.filePath(".orvelo/Gala");
    // The root does not exist yet and is made by this write. The links planted further down need
    // it, so this write has to come first.
    const MirrorWriteResult written = writeMirrorCopy(root, root + "/Gala (Mirror).orvelo", bytes);
    EXPECT_TRUE(written.written) << written.reason.toStdString();
    EXPECT_EQ(test::readTestFile(root + "/Gala (Mirror).orvelo"), bytes);

    const auto before = test::filesBelow(outside.path());
    ASSERT_TRUE(QFile::link(outside.filePath("target.orvelo"), root + "/Linked (Mirror).orvelo"));
    // The target of this link does not exist. QFile::exists says false for such a link, so a check
    // for an existing file would miss it, and writing through it would create new.orvelo outside.
    ASSERT_TRUE(QFile::link(outside.filePath("new.orvelo"), root + "/Dangling (Mirror).orvelo"));
    // The climbing path goes up from show/.orvelo/Gala to show/x (Mirror).orvelo. That is still in
    // the show folder but no longer in the mirror root, and the root is the limit here. The root
    // itself is refused too, as it names no file in it.
    for (const QString& copy : {root + "/Linked (Mirror).orvelo", root + "/Dangling (Mirror).orvelo",
                                root + "/../../x (Mirror).orvelo", root, outside.filePath("y.orvelo")}) {
        const MirrorWriteResult refused = writeMirrorCopy(root, copy, bytes);
        EXPECT_FALSE(refused.written) << copy.toStdString();
        EXPECT_TRUE(refused.reason.contains("outside the mirror folder")) << refused.reason.toStdString();
    }
    EXPECT_EQ(test::filesBelow(outside.path()), before);
    EXPECT_FALSE(QFile::exists(show.filePath("x (Mirror).orvelo")));
}

TEST_F(MirrorCopyWriter, MirrorCopyReportsAFolderThatCannotBeMade) {
    // A plain file stands where a parent folder would be needed, so the folder cannot be made. The
    // failure must come back as a reason in the result.
    test::writeTestFile(show.filePath("file"), "a file, not a folder");
    const MirrorWriteResult result =
        writeMirrorCopy(show.filePath("file/Gala"), show.filePath("file/Gala/c.orvelo"), bytes);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.reason.contains("cannot be created")) << result.reason.toStdString();
}

TEST_F(MirrorCopyWriter, VisibleCopyInTheShowFolderOrTheHomeFolder) {
    QDir().mkpath(show.filePath("real"));
    ASSERT_TRUE(QFile::link(show.filePath("real"), show.filePath("alias")));
    // Each pair is the path asked for and the path where the bytes must be found. The extension
    // may be in upper case, and the missing folders Shows/New below the home are made on the way.
    const std::pair<QString, QString> cases[] = {
        {show.filePath("Gala.orvelo"), show.filePath("Gala.orvelo")},
        {show.filePath("Gala.ZKPROJ"), show.filePath("Gala.ZKPROJ")},
        {home.path() + "/Shows/New/Gala.orvelo", home.path() + "/Shows/New/Gala.orvelo"},
        // A link that stays inside the show folder is followed.
        {show.filePath("alias/Gala.orvelo"), show.filePath("real/Gala.orvelo")},
    };
    for (const auto& [destination, landed] : cases) {
        const MirrorWriteResult result = writeVisibleCopy(destination, bytes, places);
        EXPECT_TRUE(result.written) << destination.toStdString() << ": " << result.reason.toStdString();
        EXPECT_EQ(test::readTestFile(landed), bytes) << landed.toStdString();
    }
    expectNoPartFileLeft();
}

TEST_F(MirrorCopyWriter, VisibleCopyReplacesAnEarlierProjectKeepingItsPermissions) {
    const QString destination = show.filePath("Gala.orvelo");
    test::writeTestFile(destination, test::testProjectDocument("Earlier"));
    ASSERT_TRUE(QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Read back from disk and not compared with the flags set above, because Qt also reports the
    // current user's own rights, which were not among those flags.
    const QFile::Permissions earlier = QFileInfo(destination).permissions();
    const MirrorWriteResult result = writeVisibleCopy(destination, bytes, places);
    EXPECT_TRUE(result.written) << result.reason.toStdString();
    EXPECT_EQ(test::readTestFile(destination), bytes);
    EXPECT_EQ(QFileInfo(destination).permissions(), earlier);
    expectNoPartFileLeft();
}

TEST_F(MirrorCopyWriter, VisibleCopyRefusesEveryOtherPlace) {
    // Each case prepares the folders, names a destination and gives a part of the expected reason,
    // so a write refused on other grounds than the intended ones fails the test as well.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString destination;
        const char* reason;
    };
    // The returned function runs later, in the loop, when the strings passed in here may be gone;
    // capturing by value keeps copies of them.
    const auto link = [](const QString& target, const QString& at) {
        return [=] { ASSERT_TRUE(QFile::link(target, at)); };
    };
    const auto nothing = [] {};
    // A link at the destination itself is refused even when it points inside the show folder,
    // whereas a linked folder on the way is refused only when it leads outside. With
    // linked/new/sub the last folders do not exist, so the part of the path that does exist has to
    // give the link away. An existing file is replaced only if it is a project document.
    const Case cases[] = {
        {"a name that climbs out", nothing, show.path() + "/../x.orvelo", "outside the show folder"},
        {"a name that climbs out in the middle", nothing, show.path() + "/a/../../x.orvelo", "outside the show folder"},
        {"the show folder itself", nothing, show.path() + "/.orvelo", "not a project file name"},
        {"a foreign folder", nothing, outside.filePath("Gala.orvelo"), "outside the show folder"},
        {"a system folder", nothing, "/etc/Gala.orvelo", "outside the show folder"},
        {"a relative path", nothing, "Gala.orvelo", "not a project file name"},
        {"another extension", nothing, show.filePath("Gala.json"), "not a project file name"},
        {"a hidden settings file", nothing, home.path() + "/.bashrc", "not a project file name"},
        {"a link at the destination to a project outside",
         link(outside.filePath("target.orvelo"), show.filePath("Gala.orvelo")), show.filePath("Gala.orvelo"),
         "symbolic link"},
        {"a dangling link at the destination", link(outside.filePath("new.orvelo"), show.filePath("Gala.orvelo")),
         show.filePath("Gala.orvelo"), "symbolic link"},
        {"a link at the destination inside the show folder",
         [&] {
             test::writeTestFile(show.filePath("real.orvelo"), test::testProjectDocument("Real"));
             ASSERT_TRUE(QFile::link(show.filePath("real.orvelo"), show.filePath("Gala.orvelo")));
         },
         show.filePath("Gala.orvelo"), "symbolic link"},
        {"a linked folder leading outside", link(outside.path(), show.filePath("linked")),
         show.filePath("linked/Gala.orvelo"), "leads outside"},
        {"missing folders below a linked folder leading outside", link(outside.path(), show.filePath("linked")),
         show.filePath("linked/new/sub/Gala.orvelo"), "leads outside"},
        {"a linked folder in the home leading outside", link(outside.path(), home.path() + "/Shows"),
         home.path() + "/Shows/Gala.orvelo", "leads outside"},
        {"a dangling linked folder", link(outside.filePath("gone"), show.filePath("linked")),
         show.filePath("linked/Gala.orvelo"), "leads outside"},
        {"an existing file that is not a project",
         [&] { test::writeTestFile(show.filePath("Gala.orvelo"), "my notes"); }, show.filePath("Gala.orvelo"),
         "not a project document"},
        {"an existing folder with a project's name", [&] { QDir().mkpath(show.filePath("Gala.orvelo")); },
         show.filePath("Gala.orvelo"), "not a project document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The show and home folders start empty for each case, so a link from one case cannot
        // affect the next. The outside folder is not reset, so its contents must survive all the
        // cases.
        QDir(show.path()).removeRecursively();
        QDir(home.path()).removeRecursively();
        QDir().mkpath(show.path());
        QDir().mkpath(home.path());
        c.prepare();
        // Taken after the case is prepared, so that its own links and files count as the state to
        // be kept.
        const auto showBefore = test::filesBelow(show.path());
        const auto outsideBefore = test::filesBelow(outside.path());

        const MirrorWriteResult result = writeVisibleCopy(c.destination, bytes, places);

        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.reason.contains(c.reason)) << result.reason.toStdString();
        EXPECT_EQ(test::filesBelow(show.path()), showBefore);
        EXPECT_EQ(test::filesBelow(outside.path()), outsideBefore);
        // The two entries are target.orvelo and notes.txt. Folders are counted too, so a folder
        // new made through the linked folder would show up as a third.
        EXPECT_TRUE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() == 2);
        // Both climbing destinations end here, right beside the show folder: show/../x.orvelo and
        // show/a/../../x.orvelo are the same place.
        EXPECT_FALSE(QFile::exists(QFileInfo(show.path()).absolutePath() + "/x.orvelo"));
        EXPECT_FALSE(QFile::exists("/etc/Gala.orvelo"));
    }
}

// Missing folders below the home are made, but a missing show folder is not. Making it for a share
// that is not mounted would put the copy on the local disk, under the path where the share
// belongs.
TEST_F(MirrorCopyWriter, VisibleCopyNeedsAnExistingShowOrHomeFolder) {
    const MirrorFolderPlaces missingShow{show.filePath("not mounted"), places.appSupportFolder, 1};
    const MirrorWriteResult result = writeVisibleCopy(show.filePath("not mounted/Gala.orvelo"), bytes, missingShow);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(QFileInfo::exists(show.filePath("not mounted")));
}

}  // namespace
}  // namespace orvelo
