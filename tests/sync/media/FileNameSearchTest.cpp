/*
 * Checks the bounded search for files by name against a real folder tree made anew for each
 * fixture test. The expected lists are compared in order, so they pin down which files are found
 * and also that shallower ones come first. Separate tests cover the limits, overlapping or missing
 * roots, and the default roots, which depend on HOME.
 */
#include "sync/media/FileNameSearch.h"

#include "MediaTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using Limits = media::BoundedFileNameSearch::Limits;

// A tree with the name at several depths, and with things of that name the walk must pass
// over: a folder, a link, a FIFO, a hidden copy, and a link that loops back to the top.
class BoundedFileNameSearch : public ::testing::Test {
protected:
    // e1 gets both a file A.MOV and a folder a.mov, so the tree needs a file system that tells
    // case apart.
    BoundedFileNameSearch() {
        for (const char* path : {"a.mov", "d1/a.mov", "d1/d2/d3/a.mov", "d1/b.mov", ".cache/a.mov", "e1/A.MOV"})
            test::writeMediaFile(root + "/" + path, "x");
        QDir().mkpath(root + "/e1/a.mov");
        test::makeSymlink(root + "/a.mov", root + "/e1/e2/a.mov");
        test::makeFifo(root + "/d1/d2/a.mov");
        test::makeSymlink(root, root + "/d1/loop");
        test::makeSymlink("..", root + "/e1/up");
    }
    QStringList found(const QString& name, Limits limits = {}) const {
        return media::BoundedFileNameSearch({root}, limits).paths(name);
    }

    QTemporaryDir dir;
    // Canonical because the temporary folder may itself lie behind a link, and the results are
    // compared as full path texts. It is initialized from dir, so it must stay declared after it.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
};

TEST_F(BoundedFileNameSearch, FindsRegularFilesOfTheExactNameNearestFirstFollowingNoLink) {
    EXPECT_EQ(found("a.mov"), (QStringList{root + "/a.mov", root + "/d1/a.mov", root + "/d1/d2/d3/a.mov"}));
    EXPECT_EQ(found("b.mov"), QStringList{root + "/d1/b.mov"});
    EXPECT_EQ(found("A.MOV"), QStringList{root + "/e1/A.MOV"});
    EXPECT_TRUE(found("c.mov").isEmpty());
    // None of these is a plain file name; d1/a.mov finds nothing although that path exists under
    // the root.
    for (const char* name : {"", ".", "..", "d1/a.mov", "/a.mov"}) EXPECT_TRUE(found(name).isEmpty()) << name;
}

TEST_F(BoundedFileNameSearch, StopsAtItsDepthEntryAndTimeCaps) {
    struct Case {
        Limits limits;
        QStringList expected;
    };
    using namespace std::chrono_literals;
    // The limits are depth, entries and time. Depth 0 covers the root folder alone. Depth 2 adds
    // nothing to depth 1, since a.mov in d1/d2 is a FIFO, and depth 3 reaches d1/d2/d3. With no
    // entries or no time allowed, even the top copy is not found.
    const Case cases[] = {
        {{0, 1000, 5000ms}, {root + "/a.mov"}},
        {{1, 1000, 5000ms}, {root + "/a.mov", root + "/d1/a.mov"}},
        {{2, 1000, 5000ms}, {root + "/a.mov", root + "/d1/a.mov"}},
        {{3, 1000, 5000ms}, {root + "/a.mov", root + "/d1/a.mov", root + "/d1/d2/d3/a.mov"}},
        {{8, 0, 5000ms}, {}},
        {{8, 1000, 0ms}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found("a.mov", c.limits), c.expected) << c.limits.maxDepth << " " << c.limits.maxEntries;
    // Every entry of the top folder counted: the deeper copies are beyond the budget.
    const qint64 topEntries =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
    // The top folder holds a.mov, d1, e1 and the hidden .cache, so a budget of 4 is used up before
    // any subfolder's entries.
    EXPECT_EQ(found("a.mov", {8, topEntries, 5000ms}), QStringList{root + "/a.mov"});
}

TEST_F(BoundedFileNameSearch, WalksEveryRootOnceAndSkipsMissingOnes) {
    // d1/d2 lies inside d1: walked once, as part of d1.
    const QStringList roots = {root + "/no such folder", root + "/e1", root + "/d1/d2", root + "/d1"};
    EXPECT_EQ(media::BoundedFileNameSearch(roots).paths("a.mov"),
              (QStringList{root + "/d1/a.mov", root + "/d1/d2/d3/a.mov"}));
}

TEST(BoundedFileNameSearchRoots, AreThisHomeAndTheMountFoldersThatExist) {
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QStringList roots = media::BoundedFileNameSearch::defaultRoots();
    // Restored before the first assertion, because a failing ASSERT returns from the test at once.
    qputenv("HOME", savedHome);
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.front(), home.path());
    for (const QString& root : roots.mid(1)) {
        EXPECT_TRUE(QStringList({"/media", "/mnt", "/srv"}).contains(root)) << root.toStdString();
        EXPECT_TRUE(QFileInfo(root).isDir()) << root.toStdString();
    }
}

}  // namespace
}  // namespace orvelo
