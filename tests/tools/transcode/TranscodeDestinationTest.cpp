// Where a converted movie is written: its name beside the source, given only once the movie is
// kept, the numbering past names that are taken by anything (a dangling symbolic link too), a
// source never written, and nothing left by a movie not kept, the program killed too.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <variant>

#include "FailingFuseFolder.h"
#include "tools/transcode/TranscodeDestination.h"

namespace orvelo {
namespace {

TEST(TranscodeDestination, NamesFollowTheSourceAndTheRate) {
    struct Case {
        const char* source;
        const char* tag;
        int number;
        const char* expected;
    };
    // The rate tag follows "_ProRes" after an underscore, and the number follows after a space,
    // from 2 on. Only the last suffix is cut, so "Act.1.Intro.mxf" keeps its inner dots. A source
    // that already ends in "_ProRes" gets a second one, which keeps the movie's name apart from
    // the source's.
    const Case cases[] = {
        {"/Show/Intro.mp4", "", 1, "/Show/Intro_ProRes.mov"},
        {"/Show/Intro.mp4", "", 2, "/Show/Intro_ProRes 2.mov"},
        {"/Show/Intro.mp4", "2997", 1, "/Show/Intro_ProRes_2997.mov"},
        {"/Show/Intro.mp4", "2997", 3, "/Show/Intro_ProRes_2997 3.mov"},
        {"/Show/Intro_ProRes.mov", "", 1, "/Show/Intro_ProRes_ProRes.mov"},
        {"/Show/Act.1.Intro.mxf", "", 1, "/Show/Act.1.Intro_ProRes.mov"},
        {"/Show/Intro", "", 1, "/Show/Intro_ProRes.mov"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transcodeDestinationCandidate(QString::fromUtf8(c.source), QString::fromUtf8(c.tag), c.number),
                  QString::fromUtf8(c.expected))
            << c.source << " " << c.number;
}

// Gives each test a fresh temporary folder, with helpers that make files, fingerprint them and
// list what is there.
class ReservedDestinations : public testing::Test {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    // The default bytes serve as a marker: a file that still holds "taken" was not written over.
    // An assertion failing in here ends only this helper, not the test that called it.
    void makeFile(const char* name, const QByteArray& bytes = "taken") {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Uses EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
    // returns a value.
    QByteArray checksum(const char* name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    // The System filter is what lists dangling links, which the Files filter alone would pass
    // over. Sorting by name gives a fixed order to compare with, in which "Intro_ProRes 2.mov"
    // stands before "Intro_ProRes.mov" because a space sorts before a dot.
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name); }
    QTemporaryDir folder;
};

TEST_F(ReservedDestinations, AKeptMovieTakesTheFirstNameNotTakenByAFileOrADanglingLink) {
    makeFile("Intro.mp4", "source");
    makeFile("Intro_ProRes.mov");
    // The link's target does not exist, so a check that follows links would report this name as
    // free. Writing through it would then create "nowhere", which is looked for at the end.
    ASSERT_EQ(::symlink(QFile::encodeName(path("nowhere")).constData(),
                        QFile::encodeName(path("Intro_ProRes 2.mov")).constData()),
              0);
    const QByteArray before = checksum("Intro.mp4");

    auto reserved = reserveTranscodeDestination(path("Intro.mp4"), {});
    ASSERT_TRUE(std::holds_alternative<ReservedDestination>(reserved));
    ReservedDestination& made = std::get<ReservedDestination>(reserved);
    // The movie's bytes go through the descriptor while the file has no name yet, so the listing
    // below must show only the three entries made above.
    ASSERT_EQ(::write(made.fd(), "movie", 5), 5);
    EXPECT_EQ(entries(), (QStringList{"Intro.mp4", "Intro_ProRes 2.mov", "Intro_ProRes.mov"}))
        << "nothing is named before the movie is whole";
    // An empty optional means success. The name is settled here: the plain name is a file and
    // number 2 is the link, so the movie becomes number 3.
    EXPECT_EQ(made.keep(), std::nullopt);
    EXPECT_EQ(made.path(), path("Intro_ProRes 3.mov"));
    EXPECT_EQ(checksum("Intro_ProRes 3.mov"), QCryptographicHash::hash("movie", QCryptographicHash::Sha256));

    EXPECT_FALSE(QFile::exists(path("nowhere"))) << "nothing was written through the link";
    EXPECT_EQ(checksum("Intro_ProRes.mov"), QCryptographicHash::hash("taken", QCryptographicHash::Sha256));
    EXPECT_EQ(checksum("Intro.mp4"), before);
}

TEST_F(ReservedDestinations, AMovieNotKeptLeavesNothingBehindThoughTheProgramIsKilled) {
    makeFile("Intro.mp4");
    {
        auto reserved = reserveTranscodeDestination(path("Intro.mp4"), {});
        ReservedDestination& made = std::get<ReservedDestination>(reserved);
        ASSERT_EQ(::write(made.fd(), "movie", 5), 5);
        // Discarded by hand while the object is still alive, so the listing shows the work of
        // discard() and not of the destructor.
        made.discard();
        EXPECT_EQ(entries(), QStringList{"Intro.mp4"});
    }
    const QString source = path("Intro.mp4");
    // The block runs in a child process. SIGKILL cannot be caught and runs no destructors, so the
    // folder can be left clean only if the unfinished movie never had a name in it. The listing
    // afterwards is made by the parent.
    EXPECT_EXIT(
        {
            auto reserved = reserveTranscodeDestination(source, {});
            if (std::holds_alternative<ReservedDestination>(reserved))
                (void)!::write(std::get<ReservedDestination>(reserved).fd(), "movie", 5);
            ::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(entries(), QStringList{"Intro.mp4"});
}

// A folder that cannot hold an unnamed file (a FUSE file system of the tests' own, as some
// network shares are): the movie is made under its name at once.
TEST_F(ReservedDestinations, OnAFolderWithoutUnnamedFilesTheMovieIsNamedAtOnceAndOnlyItIsDeleted) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("backing") && QDir(folder.path()).mkpath("view"));
    // Files are reached through "view" from here on, so that the destination meets this file
    // system and not the temporary folder's own.
    test::FailingFuseFolder share(path("backing").toStdString(), path("view").toStdString());
    if (!share.usable()) GTEST_SKIP() << share.whyNotUsable();
    const QString source = path("view/Intro.mp4");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString movie = path("view/Intro_ProRes.mov");
    {
        auto reserved = reserveTranscodeDestination(source, {});
        // The message is taken out only when the assertion fails; reading the QString from a
        // variant that holds a destination would throw.
        ASSERT_TRUE(std::holds_alternative<ReservedDestination>(reserved)) << std::get<QString>(reserved).toStdString();
        ReservedDestination& made = std::get<ReservedDestination>(reserved);
        // Unlike in an ordinary folder, path() already names the movie before keep(), and the file
        // is there to be seen. discard() therefore has to delete it by name.
        EXPECT_EQ(made.path(), movie);
        EXPECT_TRUE(QFile::exists(movie));
        made.discard();
        EXPECT_FALSE(QFile::exists(movie));
    }
    {
        auto reserved = reserveTranscodeDestination(source, {});
        ReservedDestination& made = std::get<ReservedDestination>(reserved);
        // Something else takes the movie's name while it is being written.
        ASSERT_TRUE(QFile::remove(movie));
        QFile other(movie);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        other.close();
        made.discard();
        EXPECT_TRUE(QFile::exists(movie));
    }
    {
        // The other file from the block above still holds the plain name; left there, it would
        // push this movie on to the next number.
        QFile::remove(movie);
        auto reserved = reserveTranscodeDestination(source, {});
        ReservedDestination& made = std::get<ReservedDestination>(reserved);
        // The movie already has its name, so keeping it must leave both the path and the file as
        // they were.
        EXPECT_EQ(made.keep(), std::nullopt);
        EXPECT_EQ(made.path(), movie);
        EXPECT_TRUE(QFile::exists(movie));
    }
}

TEST_F(ReservedDestinations, AFolderThatCannotBeWrittenSaysSo) {
    // The folder "missing" is never made. The other half of the variant then carries the reason as
    // text, with the system's own words for the error in it.
    const auto reserved = reserveTranscodeDestination(path("missing/Intro.mp4"), {});
    ASSERT_TRUE(std::holds_alternative<QString>(reserved));
    EXPECT_TRUE(std::get<QString>(reserved).contains(QStringLiteral("No such file or directory")))
        << std::get<QString>(reserved).toStdString();
}

}  // namespace
}  // namespace orvelo
