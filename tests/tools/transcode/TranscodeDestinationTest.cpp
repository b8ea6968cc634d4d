// Where a converted movie is written: its name beside the source, the numbering past names
// that are taken by anything (a dangling symbolic link too), and a source never written.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <variant>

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

class ReservedDestinations : public testing::Test {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    void makeFile(const char* name, const QByteArray& bytes = "taken") {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray checksum(const char* name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    QTemporaryDir folder;
};

TEST_F(ReservedDestinations, ANameTakenByAFileOrADanglingLinkIsPassedByAndLeftAlone) {
    makeFile("Intro.mp4", "source");
    makeFile("Intro_ProRes.mov");
    ASSERT_EQ(::symlink(QFile::encodeName(path("nowhere")).constData(),
                        QFile::encodeName(path("Intro_ProRes 2.mov")).constData()),
              0);
    const QByteArray before = checksum("Intro.mp4");

    auto reserved = reserveTranscodeDestination(path("Intro.mp4"), {});
    ASSERT_TRUE(std::holds_alternative<ReservedDestination>(reserved));
    ReservedDestination& made = std::get<ReservedDestination>(reserved);
    EXPECT_EQ(made.path(), path("Intro_ProRes 3.mov"));
    EXPECT_TRUE(QFile::exists(made.path()));

    EXPECT_FALSE(QFile::exists(path("nowhere"))) << "nothing was written through the link";
    EXPECT_EQ(checksum("Intro_ProRes.mov"), QCryptographicHash::hash("taken", QCryptographicHash::Sha256));
    EXPECT_EQ(checksum("Intro.mp4"), before);
}

TEST_F(ReservedDestinations, DiscardingDeletesOnlyTheFileMadeHere) {
    makeFile("Intro.mp4");
    {
        auto reserved = reserveTranscodeDestination(path("Intro.mp4"), {});
        ReservedDestination& made = std::get<ReservedDestination>(reserved);
        ASSERT_EQ(::write(made.fd(), "movie", 5), 5);
        made.discard();
        EXPECT_FALSE(QFile::exists(path("Intro_ProRes.mov")));
    }
    {
        auto reserved = reserveTranscodeDestination(path("Intro.mp4"), {});
        ReservedDestination& made = std::get<ReservedDestination>(reserved);
        ASSERT_TRUE(QFile::remove(made.path()));
        makeFile("Intro_ProRes.mov", "someone else's");
        made.discard();
        EXPECT_EQ(checksum("Intro_ProRes.mov"), QCryptographicHash::hash("someone else's", QCryptographicHash::Sha256));
    }
}

TEST_F(ReservedDestinations, AFolderThatCannotBeWrittenSaysSo) {
    const auto reserved = reserveTranscodeDestination(path("missing/Intro.mp4"), {});
    ASSERT_TRUE(std::holds_alternative<QString>(reserved));
    EXPECT_TRUE(std::get<QString>(reserved).contains(QStringLiteral("No such file or directory")))
        << std::get<QString>(reserved).toStdString();
}

}  // namespace
}  // namespace orvelo
