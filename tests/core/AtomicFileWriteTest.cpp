/*
 * Checks that writeFileAtomically either puts the whole new content in place or leaves the folder
 * exactly as it was. Each case mounts its own small disk, writes the old file, breaks the disk in
 * one way and then attempts the write. A second test covers what a replacement must carry over:
 * the permissions and the symbolic link through which the file was named.
 */
#include "core/AtomicFileWrite.h"

#include "FaultyDisk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace orvelo {
namespace {

using test::DiskFault;
using test::FaultyDisk;

// Qt buffers writes of up to 16 KiB before they reach the disk; a store must fail the same on
// either side of that.
constexpr qint64 kBelowQtBuffer = 954;
// Four times the 16 KiB buffer, so bytes reach the disk during the write itself, while the 954
// bytes of the small size can wait until the flush.
constexpr qint64 kAboveQtBuffer = 64 * 1024;

QByteArray filled(qint64 size, char byte) { return QByteArray(size, byte); }

// A missing file and an empty one both give an empty result, so callers that care must check for
// existence too.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct WriteCase {
    const char* name;
    qint64 oldSize;  // 0: no file there yet
    qint64 newSize;
    DiskFault fault;
    const char* reason;  // empty: the write succeeds
};

TEST(AtomicFileWrite, ReplacesTheFileWholeOrLeavesItAsItWas) {
    const WriteCase cases[] = {
        {"small file, room to spare", kBelowQtBuffer, kBelowQtBuffer + 10, DiskFault::none, ""},
        {"large file, room to spare", kAboveQtBuffer, kAboveQtBuffer + 10, DiskFault::none, ""},
        {"new file, room to spare", 0, kBelowQtBuffer, DiskFault::none, ""},
        {"small file, full disk", kBelowQtBuffer, kBelowQtBuffer, DiskFault::full, "No space left on device"},
        {"large file, full disk", kAboveQtBuffer, kAboveQtBuffer, DiskFault::full, "No space left on device"},
        {"new file, full disk", 0, kBelowQtBuffer, DiskFault::full, "No space left on device"},
        {"large file, disk fills part-way", kBelowQtBuffer, kAboveQtBuffer, DiskFault::fillsPartWay,
         "No space left on device"},
        {"small file, read-only folder", kBelowQtBuffer, kBelowQtBuffer, DiskFault::readOnly, "Read-only file system"},
        {"large file, read-only folder", kAboveQtBuffer, kAboveQtBuffer, DiskFault::readOnly, "Read-only file system"},
        {"small file, writes fail", kBelowQtBuffer, kBelowQtBuffer, DiskFault::failingWrites, "Input/output error"},
        {"large file, writes fail", kAboveQtBuffer, kAboveQtBuffer, DiskFault::failingWrites, "Input/output error"},
        {"small file, sync fails", kBelowQtBuffer, kBelowQtBuffer, DiskFault::failingSync, "Input/output error"},
        {"large file, sync fails", kAboveQtBuffer, kAboveQtBuffer, DiskFault::failingSync, "Input/output error"},
        {"small file, close fails", kBelowQtBuffer, kBelowQtBuffer, DiskFault::failingClose, "Input/output error"},
        {"large file, close fails", kAboveQtBuffer, kAboveQtBuffer, DiskFault::failingClose, "Input/output error"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyDisk disk(c.fault);
        // The skip leaves the whole test, not just this case.
        if (!disk.error().isEmpty()) GTEST_SKIP() << "no disk can be mounted here: " << disk.error().toStdString();
        const QString target = disk.filePath(QStringLiteral("show.orvelo"));
        const QByteArray before = filled(c.oldSize, 'o');
        if (c.oldSize > 0) writePlain(target, before);
        // The listing and the old file must both come before breakDown(), after which the disk may
        // refuse writes.
        const QStringList entriesBefore = disk.entries();
        ASSERT_TRUE(disk.breakDown());

        // Old and new content use different letters because several cases have equal sizes, 954
        // bytes each for instance, where the length alone would not show which content is there.
        const QByteArray after = filled(c.newSize, 'n');
        QString error;
        const bool written = writeFileAtomically(target, after, &error);

        if (*c.reason == '\0') {
            EXPECT_TRUE(written) << error.toStdString();
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(contents(target), after);
            // Success must leave no temporary either: the target is the only entry.
            EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("show.orvelo")});
            continue;
        }
        EXPECT_FALSE(written);
        // The message gives the system's reason and then the target's path, not the name of a
        // temporary.
        EXPECT_EQ(error, QStringLiteral("%1 (%2)").arg(QString::fromLatin1(c.reason), target));
        // For a new file the content check below passes on a missing file and on an empty one
        // alike; this line tells them apart.
        EXPECT_EQ(QFile::exists(target), c.oldSize > 0);
        EXPECT_EQ(contents(target), before);
        // No temporary left behind to fill the disk further.
        EXPECT_EQ(disk.entries(), entriesBefore);
    }
}

TEST(AtomicFileWrite, KeepsThePermissionsAndTheLinkOfTheFileItReplaces) {
    QTemporaryDir folder;
    const QString real = folder.filePath(QStringLiteral("real.json"));
    const QString link = folder.filePath(QStringLiteral("settings.json"));
    writePlain(real, "old");
    // 0640 differs both from the 0600 usual for temporaries and from the 0644 of a common umask,
    // so neither can pass for a kept mode.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));

    // The write is given the link's path. Renaming a new file over that path would turn the link
    // into a plain file and leave real.json old.
    ASSERT_TRUE(writeFileAtomically(link, "new"));

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), "new");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace orvelo
