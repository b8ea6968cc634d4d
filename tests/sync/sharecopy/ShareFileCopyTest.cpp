// The one-file copier into the Backup's show folder on real files: a movie made by ffmpeg
// lands whole through its part file, an old file stays whole until the new one lands, and no
// link, FIFO or path text leads a write outside the show folder.

#include "sync/media/ShareFileCopy.h"

#include "FaultyDisk.h"
#include "ShareCopyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace orvelo::media {
namespace {

using Step = ShareFileCopy::Step;
using test::entriesBelow;
using test::kMiB;
using test::readFile;
using test::writeFile;

constexpr std::int64_t kKiB = 1024;

// Fills whole 32-bit words, so size has to be a multiple of four: 3 MiB makes 786432 words. Of any
// other size the last one to three bytes would stay uninitialised.
QByteArray randomBytes(std::int64_t size) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Copies chunk by chunk until the source ends or a step fails; the last step.
Step copyToTheEnd(ShareFileCopy& copy, std::int64_t chunkBytes) {
    // The loop has no limit of its own: it ends when a step is finished or failed, and the byte
    // count of each chunk is dropped.
    for (;;) {
        std::int64_t copied = 0;
        const Step step = copy.copyChunk(chunkBytes, copied);
        if (step != Step::copied) return step;
    }
}

// Each test gets its own temporary root with two sibling folders: Show, which the copier may write
// to, and Outside, which must keep its content. Tests plant links or paths leading from one to the
// other and then compare Outside with the snapshot.
class ShareFileCopyTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The snapshot comes last because it
    // has to include victim.mov.
    void SetUp() override {
        ASSERT_FALSE(movie.isEmpty()) << "ffmpeg could not make the test movie";
        ASSERT_TRUE(QDir(root.path()).mkpath("Show"));
        ASSERT_TRUE(QDir(root.path()).mkpath("Outside"));
        ASSERT_TRUE(writeFile(outside("victim.mov"), "the outside file"));
        outsideBefore = entriesBelow(outside(""));
    }

    QString show() const { return root.filePath("Show"); }
    QString inShow(const QString& relative) const { return show() + '/' + relative; }
    QString outside(const QString& name) const { return root.filePath("Outside/" + name); }
    // Compares names and contents, so both a changed victim.mov and a new file beside it fail the
    // test.
    void expectOutsideUntouched() const { EXPECT_EQ(entriesBelow(outside("")), outsideBefore); }

    QTemporaryDir root;
    // Has to stay declared above movieBytes: members are initialised in the order of declaration,
    // and movieBytes reads the file this path names.
    const QString movie = test::twoSecondMovie();
    const QByteArray movieBytes = readFile(movie);
    QMap<QString, QByteArray> outsideBefore;
};

struct LandingCase {
    const char* name;
    const char* destination;  // below the show folder
    bool emptySource;
    std::int64_t chunkBytes;
    bool showThroughLink;  // the show folder is named by a link to it
};

// Follows one copy through its three stages: opening makes the part file, chunks fill it, and
// land() gives it the destination name. The destination must not exist before the last stage, nor
// the part file after it.
TEST_F(ShareFileCopyTest, CopyLandsWholeThroughAPartFileThatIsGoneAfterwards) {
    const LandingCase cases[] = {
        {"into the show folder, many chunks", "a.mov", false, 256 * kKiB, false},
        {"into folders it makes", "Clips/Day 1/a.mov", false, 8 * kMiB, false},
        {"an empty source, at the first chunk", "a.mov", true, 2 * kMiB, false},
        {"into a show folder named by a link", "Clips/a.mov", false, 2 * kMiB, true},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty show folder, since a.mov left by an earlier case would
        // break the check that the destination is absent before landing.
        QDir(show()).removeRecursively();
        ASSERT_TRUE(QDir(root.path()).mkpath("Show"));
        const QString source = c.emptySource ? root.filePath("empty.mov") : movie;
        if (c.emptySource) {
            ASSERT_TRUE(writeFile(source, {}));
        }
        const QByteArray sourceBytes = readFile(source);
        QString showFolder = show();
        if (c.showThroughLink) {
            showFolder = root.filePath("ShowLink");
            // Removes the link itself, not the folder it points to; QFile::link fails when the
            // name is already taken.
            QFile::remove(showFolder);
            ASSERT_TRUE(QFile::link(show(), showFolder));
        }
        const QString destination = showFolder + '/' + c.destination;
        // Spelled through the real folder even when the copier is given the link, so the checks
        // prove that the bytes arrived in the folder behind it.
        const QString part = inShow(c.destination) + ".part";

        ShareFileCopy copy(source, destination, showFolder);
        ASSERT_TRUE(copy.isOpen()) << copy.error().toStdString();
        EXPECT_TRUE(QFileInfo(part).isFile());
        // Starts at -1 so that a copier which never sets the count is not mistaken for one that
        // reports 0 bytes.
        std::int64_t copied = -1;
        const Step first = copy.copyChunk(c.chunkBytes, copied);
        if (c.emptySource) {
            EXPECT_EQ(first, Step::finished);
            EXPECT_EQ(copied, 0);
        } else {
            ASSERT_EQ(first, Step::copied);
            // A chunk size is an upper limit: with 256 KiB a longer movie gives 262144 bytes,
            // while a source shorter than the chunk gives its whole size.
            EXPECT_EQ(copied, std::min<std::int64_t>(c.chunkBytes, sourceBytes.size()));
            // The part file already has the reported size, so a copied chunk is in the file and
            // not held back in a buffer.
            EXPECT_EQ(QFileInfo(part).size(), copied);
            EXPECT_FALSE(QFileInfo::exists(inShow(c.destination)));
            // The end of the source takes a call of its own: a first chunk that held the whole
            // movie was still reported as copied, and the next call says finished.
            ASSERT_EQ(copyToTheEnd(copy, c.chunkBytes), Step::finished);
        }
        ASSERT_TRUE(copy.land()) << copy.error().toStdString();
        EXPECT_TRUE(copy.error().isEmpty());

        EXPECT_EQ(readFile(inShow(c.destination)), sourceBytes);
        EXPECT_FALSE(QFileInfo(inShow(c.destination)).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(part));
        // Hidden entries are listed too, so a leftover temporary file under any name fails here,
        // not just one ending in .part.
        EXPECT_EQ(QDir(QFileInfo(part).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(c.destination).fileName()});
    }
    expectOutsideUntouched();
}

enum class Ending { lands, givenUpAfterOneChunk, sourceReadFails };

struct ReplaceCase {
    const char* name;
    Ending ending;
};

// Whatever way the copy ends, a reader must find either the complete old file or the complete new
// one at the destination.
TEST_F(ShareFileCopyTest, AnOldDestinationIsReplacedInOneStepOrKeptWhole) {
    const ReplaceCase cases[] = {
        {"the copy lands", Ending::lands},
        {"the copy is given up after one chunk", Ending::givenUpAfterOneChunk},
        // A regular file whose first read fails: this process's memory at address 0.
        {"the source cannot be read", Ending::sourceReadFails},
    };
    const QString destination = inShow("Clips/a.mov");
    const QByteArray old = "the old clip, whole";
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(show()).mkpath("Clips"));
        // Written anew for each case, because the landing case leaves the movie under this name.
        ASSERT_TRUE(writeFile(destination, old));
        // A reader of the old file keeps it whole while the new one replaces its name.
        QFile oldReader(destination);
        // The open descriptor stays with the old file even after its name goes to another one. Had
        // the copier written into the old file instead, the readAll() below would return movie
        // bytes.
        ASSERT_TRUE(oldReader.open(QIODevice::ReadOnly));
        const QString source = c.ending == Ending::sourceReadFails ? QStringLiteral("/proc/self/mem") : movie;
        {
            // The inner block ends the copier's life before the checks below. The case that is
            // given up calls neither land() nor anything else to cancel, so its part file has to
            // go with the destructor.
            ShareFileCopy copy(source, destination, show());
            ASSERT_TRUE(copy.isOpen()) << copy.error().toStdString();
            std::int64_t copied = 0;
            switch (c.ending) {
            case Ending::lands:
                ASSERT_EQ(copyToTheEnd(copy, 512 * kKiB), Step::finished);
                // Finished means that the part file is complete; the destination keeps its old
                // content until land().
                EXPECT_EQ(readFile(destination), old);
                ASSERT_TRUE(copy.land()) << copy.error().toStdString();
                break;
            case Ending::givenUpAfterOneChunk: ASSERT_EQ(copy.copyChunk(512 * kKiB, copied), Step::copied); break;
            case Ending::sourceReadFails:
                EXPECT_EQ(copy.copyChunk(512 * kKiB, copied), Step::failed);
                EXPECT_EQ(copy.error(), "Input/output error (/proc/self/mem)");
                // A failed read closes the copier for good: landing is refused, so a truncated
                // part file can't replace the old clip, and a further chunk fails as well.
                EXPECT_FALSE(copy.isOpen());
                EXPECT_FALSE(copy.land());
                EXPECT_EQ(copy.copyChunk(512 * kKiB, copied), Step::failed);
                break;
            }
        }
        EXPECT_EQ(readFile(destination), c.ending == Ending::lands ? movieBytes : old);
        EXPECT_EQ(oldReader.readAll(), old);
        EXPECT_EQ(entriesBelow(inShow("Clips")).keys(), QStringList{"a.mov"});
    }
}

enum class Planted { link, danglingLink, hardLink, fifo };

struct PlantedCase {
    const char* name;
    const char* at;  // the name in the show folder the entry is planted at
    Planted entry;
};

// Entries are planted at both names the copier uses. It has to replace the entry itself, since
// opening it for writing would change victim.mov, create new.mov outside or, with a FIFO, wait for
// a reader.
TEST_F(ShareFileCopyTest, AnEntryPlantedAtThePartOrDestinationNameIsReplacedNeverWrittenThrough) {
    const PlantedCase cases[] = {
        {"a link at the part name", "a.mov.part", Planted::link},
        {"a link to nowhere outside at the part name", "a.mov.part", Planted::danglingLink},
        {"a hard link at the part name", "a.mov.part", Planted::hardLink},
        {"a FIFO at the part name", "a.mov.part", Planted::fifo},
        {"a link at the destination", "a.mov", Planted::link},
        {"a link to nowhere outside at the destination", "a.mov", Planted::danglingLink},
    };
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString planted = inShow(c.at);
        switch (c.entry) {
        case Planted::link: ASSERT_TRUE(QFile::link(outside("victim.mov"), planted)); break;
        case Planted::danglingLink: ASSERT_TRUE(QFile::link(outside("new.mov"), planted)); break;
        // A hard link is an ordinary file to every type check, yet it shares its content with
        // victim.mov, so truncating it would empty the outside file.
        case Planted::hardLink:
            ASSERT_EQ(::link(QFile::encodeName(outside("victim.mov")), QFile::encodeName(planted)), 0);
            break;
        case Planted::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(planted), 0644), 0); break;
        }

        ShareFileCopy copy(movie, inShow("a.mov"), show());
        ASSERT_TRUE(copy.isOpen()) << copy.error().toStdString();
        ASSERT_EQ(copyToTheEnd(copy, 1 * kMiB), Step::finished);
        ASSERT_TRUE(copy.land()) << copy.error().toStdString();

        // The map must match exactly: a surviving link would show as "-> target" instead of the
        // movie's bytes, and a leftover part file would be a second entry.
        EXPECT_EQ(entriesBelow(show()), (QMap<QString, QByteArray>{{"a.mov", movieBytes}}));
        expectOutsideUntouched();
        // Frees the name for the next case, as a link can't be planted where a file already
        // stands.
        QFile::remove(inShow("a.mov"));
    }
}

struct LinkedFolderCase {
    const char* name;
    const char* realFolders;  // made in the show folder before the link is planted
    const char* link;         // a link to the outside folder
    const char* destination;
};

// Links below the show folder are refused, unlike a link that names the show folder itself, which
// the landing test accepts.
TEST_F(ShareFileCopyTest, ALinkInPlaceOfAFolderIsRefusedAndNothingIsWrittenOutside) {
    const LinkedFolderCase cases[] = {
        {"the first folder", "", "Clips", "Clips/a.mov"},
        {"a deeper folder", "Clips", "Clips/Day", "Clips/Day/a.mov"},
    };
    for (const LinkedFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(show()).removeRecursively();
        ASSERT_TRUE(QDir(root.path()).mkpath("Show"));
        if (*c.realFolders) {
            ASSERT_TRUE(QDir(show()).mkpath(c.realFolders));
        }
        ASSERT_TRUE(QFile::link(outside(""), inShow(c.link)));
        // Taken after the link is planted, so the comparison also proves that the refused copy
        // left the link in place and made no folder or part file.
        const auto showBefore = entriesBelow(show());

        ShareFileCopy copy(movie, inShow(c.destination), show());
        EXPECT_FALSE(copy.isOpen());
        // The error names the link and not the destination: for Clips/Day/a.mov it is the path of
        // Clips/Day.
        EXPECT_EQ(copy.error(), "Is a symbolic link, not a folder (" + inShow(c.link) + ")");
        std::int64_t copied = 0;
        EXPECT_EQ(copy.copyChunk(1 * kMiB, copied), Step::failed);
        EXPECT_FALSE(copy.land());
        EXPECT_EQ(entriesBelow(show()), showBefore);
        expectOutsideUntouched();
    }
}

TEST_F(ShareFileCopyTest, ADestinationOutsideTheShowFolderIsRefused) {
    // This sibling's path begins with the show folder's own text, so a prefix comparison that
    // ignores the separator would accept Show 2/a.mov.
    ASSERT_TRUE(QDir(root.path()).mkpath("Show 2"));
    // Covers paths that climb out with "..", also through a folder that doesn't exist, the show
    // folder itself with and without a slash, the sibling, and a relative path.
    const QString destinations[] = {
        show() + "/../Outside/a.mov",
        show() + "/Clips/../../Outside/a.mov",
        show(),
        show() + "/",
        root.filePath("Show 2/a.mov"),
        "Show/a.mov",
    };
    for (const QString& destination : destinations) {
        SCOPED_TRACE(destination.toStdString());
        ShareFileCopy copy(movie, destination, show());
        EXPECT_FALSE(copy.isOpen());
        EXPECT_TRUE(copy.error().startsWith("Not inside the show folder " + show() + " ("))
            << copy.error().toStdString();
    }
    EXPECT_TRUE(entriesBelow(show()).isEmpty());
    EXPECT_TRUE(entriesBelow(root.filePath("Show 2")).isEmpty());
    expectOutsideUntouched();
}

// The copier makes missing folders below the show folder but never the show folder itself, which
// the last check confirms. The error names that folder, not the destination.
TEST_F(ShareFileCopyTest, AMissingOrNonFolderShowFolderIsRefused) {
    ASSERT_TRUE(writeFile(root.filePath("a file"), "not a folder"));
    const struct {
        QString showFolder;
        const char* reason;
    } cases[] = {
        {root.filePath("Missing"), "No such file or directory"},
        {root.filePath("a file"), "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ShareFileCopy copy(movie, c.showFolder + "/a.mov", c.showFolder);
        EXPECT_FALSE(copy.isOpen());
        EXPECT_EQ(copy.error(), QString::fromLatin1(c.reason) + " (" + c.showFolder + ")");
    }
    EXPECT_FALSE(QFileInfo::exists(root.filePath("Missing")));
}

// The constructor itself must refuse the source. The destination lies in a Clips folder that
// doesn't exist yet, so an empty show folder afterwards shows that no folder stays behind either.
TEST_F(ShareFileCopyTest, ASourceThatIsNotARegularFileFailsAtOnceAndMakesNothing) {
    ASSERT_TRUE(QDir(root.path()).mkpath("a folder"));
    // Opening a FIFO for reading waits for a writer: a copier that did so would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath("a fifo")), 0644), 0);
    const struct {
        const char* source;
        const char* reason;
    } cases[] = {
        {"missing.mov", "No such file or directory"},
        {"a folder", "Is a directory"},
        {"a fifo", "Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = root.filePath(c.source);
        ShareFileCopy copy(source, inShow("Clips/a.mov"), show());
        EXPECT_FALSE(copy.isOpen());
        EXPECT_EQ(copy.error(), QString::fromLatin1(c.reason) + " (" + source + ")");
    }
    EXPECT_TRUE(entriesBelow(show()).isEmpty());
}

TEST_F(ShareFileCopyTest, ACopyThatCannotStartRemovesTheFoldersItMade) {
    ASSERT_TRUE(QDir(show()).mkpath("Clips"));
    // The file's name fits; with ".part" after it, it is one the file system refuses.
    const QString destination = inShow("Clips/New/Deeper/" + QString(251, 'x') + ".mov");
    ShareFileCopy copy(movie, destination, show());
    EXPECT_FALSE(copy.isOpen());
    EXPECT_EQ(copy.error(), "File name too long (" + destination + ".part)");
    // Clips was there before the copy and has to stay; New and Deeper were made for it and have to
    // go.
    EXPECT_EQ(entriesBelow(show()), (QMap<QString, QByteArray>{{"Clips", "folder"}}));
}

// The size of the disk decides which failure is met: 3 MiB can't fit on 1024 KB, while 1 MiB fits
// easily on 4096 KB, so there the planted fault is what fails.
struct DiskFailureCase {
    const char* name;
    test::DiskFault fault;
    qint64 diskKilobytes;
    std::int64_t sourceBytes;
    bool failsAtLanding;  // else at a chunk
    const char* reason;
};

TEST_F(ShareFileCopyTest, AFailingShareLeavesNoPartFileAndTheOldDestinationWhole) {
    const DiskFailureCase cases[] = {
        {"a full share", test::DiskFault::none, 1024, 3 * kMiB, false, "No space left on device"},
        {"writes fail", test::DiskFault::failingWrites, 4096, 1 * kMiB, false, "Input/output error"},
        {"the sync fails", test::DiskFault::failingSync, 4096, 1 * kMiB, true, "Input/output error"},
        {"the close fails", test::DiskFault::failingClose, 4096, 1 * kMiB, true, "Input/output error"},
    };
    for (const DiskFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FaultyDisk disk(c.fault, c.diskKilobytes);
        // GTEST_SKIP returns from the whole test, so the remaining cases are not tried either.
        if (!disk.error().isEmpty()) GTEST_SKIP() << "no disk can be mounted here: " << disk.error().toStdString();
        // The disk's root is the show folder: the failing view makes no folders.
        const QString share = QDir::cleanPath(disk.filePath(""));
        const QString destination = disk.filePath("a.mov");
        const QByteArray old(64 * kKiB, 'o');
        ASSERT_TRUE(writeFile(destination, old));
        const QString source = root.filePath("source.mov");
        ASSERT_TRUE(writeFile(source, randomBytes(c.sourceBytes)));
        // Has to follow the writing of the old destination, which needs a disk that still works.
        ASSERT_TRUE(disk.breakDown());

        ShareFileCopy copy(source, destination, share);
        ASSERT_TRUE(copy.isOpen()) << copy.error().toStdString();
        const Step last = copyToTheEnd(copy, 1 * kMiB);
        if (c.failsAtLanding) {
            // A failing sync or close doesn't show while chunks are copied: each one succeeds, and
            // land() is the step that has to report it.
            ASSERT_EQ(last, Step::finished);
            EXPECT_FALSE(copy.land());
        } else {
            EXPECT_EQ(last, Step::failed);
        }
        EXPECT_EQ(copy.error(), QString::fromLatin1(c.reason) + " (" + destination + ".part)");
        EXPECT_FALSE(copy.isOpen());
        // The copier is still alive here, so the part file was removed by the failure itself and
        // not by the destructor.
        EXPECT_EQ(disk.entries(), QStringList{"a.mov"});
        EXPECT_EQ(readFile(destination), old);
    }
}

}  // namespace
}  // namespace orvelo::media
