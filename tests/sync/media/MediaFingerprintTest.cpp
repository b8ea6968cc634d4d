/*
 * Pins down how a media file's fingerprint is made and compared: a SHA-256 over the file's head,
 * its tail and its stated size, followed by a colon and a modification time. The expected value is
 * built from bytes held in memory and compared with what the library reads from real files in a
 * temporary folder. Further tests change bytes, sizes and times to show which of them a match
 * depends on, and try paths that are not regular files. The last two check the text and time
 * helpers and touch no file.
 */
#include "sync/media/MediaFingerprint.h"

#include "MediaTestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>
#include <limits>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

constexpr qint64 kPiece = media::kFingerprintPieceBytes;

// The fingerprint computed here from the bytes that should be hashed, not from the file.
QString expectedFingerprint(const QByteArray& hashedBytes, qint64 size, qint64 mtimeNs) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(hashedBytes);
    // The size enters the digest as eight big-endian bytes, so the result does not depend on the
    // host's byte order: a size of 3 adds seven zero bytes and then 03.
    const quint64 sizeBigEndian = qToBigEndian(quint64(size));
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(&sizeBigEndian), sizeof sizeBigEndian));
    // The time stays outside the digest, as plain decimal after the colon: a time of -5 ends the
    // text in ":-5" and leaves the hex part unchanged.
    return QString::fromLatin1(digest.result().toHex()) + ':' + QString::number(mtimeNs);
}

class MediaFingerprint : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        test::writeMediaFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(MediaFingerprint, HashesTheWholeSmallFileAndTheHeadAndTailOfALargeOne) {
    struct Case {
        qint64 size;
        qint64 mtimeNs;
        bool whole;
    };
    const Case cases[] = {
        {0, 0, true},
        {1, 1700000000123000000, true},
        {kPiece, -5, true},
        {kPiece + 1, 42, true},
        // Exactly two pieces: still read whole, with no read of a tail.
        {2 * kPiece, 7, true},
        {2 * kPiece + 1, 8, false},
        {3 * kPiece + 12345, 9, false},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = test::patternBytes(c.size, int(c.size % 97));
        const QString path = write(QString::number(c.size), bytes);
        // In the two cases above 2 * kPiece the hashed input is exactly 2 * kPiece bytes; for 3 *
        // kPiece + 12345 the middle kPiece + 12345 bytes are left out.
        const QByteArray hashed = c.whole ? bytes : bytes.left(kPiece) + bytes.right(kPiece);
        EXPECT_EQ(media::fingerprint(path, c.size, c.mtimeNs), expectedFingerprint(hashed, c.size, c.mtimeNs))
            << c.size;
    }
}

TEST_F(MediaFingerprint, OnlyTheByteBetweenThePiecesOfA2PiecesPlus1FileIsNotRead) {
    const QByteArray original = test::patternBytes(2 * kPiece + 1);
    const QString originalPath = write("original", original);
    const QString fp = media::fingerprint(originalPath, original.size(), 0).value();
    struct Case {
        qint64 offset;
        bool counts;
    };
    // The head covers offsets 0 to kPiece - 1 and the tail kPiece + 1 to 2 * kPiece, so these
    // offsets sit on both edges of each piece and on the one byte in between.
    const Case cases[] = {{0, true}, {kPiece - 1, true}, {kPiece, false}, {kPiece + 1, true}, {2 * kPiece, true}};
    for (const Case& c : cases) {
        QByteArray changed = original;
        changed[c.offset] = char(~changed[c.offset]);
        const QString path = write("changed-" + QString::number(c.offset), changed);
        EXPECT_EQ(media::fingerprint(path, changed.size(), 0) != fp, c.counts) << c.offset;
        EXPECT_EQ(media::matches(path, changed.size(), fp), !c.counts) << c.offset;
    }
}

TEST_F(MediaFingerprint, FilesAgreeingInHeadTailAndSizeMatchWhateverTheirMiddleAndTime) {
    const qint64 size = 3 * kPiece;
    QByteArray first = test::patternBytes(size, 1);
    QByteArray second = first;
    // Only offsets kPiece to 2 * kPiece - 1 change, which leaves the head and the tail of this
    // three-piece file equal.
    second.replace(kPiece, kPiece, test::patternBytes(kPiece, 2));
    const QString firstPath = write("first.mov", first);
    const QString secondPath = write("second.mov", second);
    QFile secondFile(secondPath);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(secondFile.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    secondFile.close();

    // The time comes from the argument, not from the file: 111 and 222 follow the colon, so the
    // full texts differ while their content parts agree.
    const QString firstFp = media::fingerprint(firstPath, size, 111).value();
    const QString secondFp = media::fingerprint(secondPath, size, 222).value();
    EXPECT_NE(firstFp, secondFp);
    EXPECT_EQ(media::contentPart(firstFp), media::contentPart(secondFp));
    EXPECT_TRUE(media::matches(secondPath, size, firstFp));
    EXPECT_TRUE(media::matches(firstPath, size, secondFp));
}

TEST_F(MediaFingerprint, TheSizeSeparatesFilesThatReadTheSame) {
    // Both sizes read the same first piece and no tail: only the size tells them apart.
    const QByteArray bytes = test::patternBytes(kPiece + 100);
    const QString path = write("a.mov", bytes);
    const QString fp = media::fingerprint(path, bytes.size(), 0).value();
    EXPECT_NE(media::contentPart(media::fingerprint(path, bytes.size() + 1, 0).value()), media::contentPart(fp));

    const QString longer = write("longer.mov", bytes + 'x');
    const QString longerFp = media::fingerprint(longer, bytes.size() + 1, 0).value();
    EXPECT_FALSE(media::matches(longer, bytes.size(), fp));
    EXPECT_FALSE(media::matches(longer, bytes.size() + 1, fp));
    EXPECT_FALSE(media::matches(path, bytes.size(), longerFp));
    EXPECT_TRUE(media::matches(path, bytes.size(), fp));
}

TEST_F(MediaFingerprint, AShortFileGivesWhatItHoldsAndAnEmptyOneNothingWhenDataWasExpected) {
    const QString empty = write("empty.mov", {});
    // No bytes where ten were announced is a failure, while an announced size of zero gives a
    // digest over the eight size bytes alone.
    EXPECT_EQ(media::fingerprint(empty, 10, 0), std::nullopt);
    EXPECT_EQ(media::fingerprint(empty, 0, 0), expectedFingerprint({}, 0, 0));

    // The caller's size is hashed, whatever the file holds by now.
    const QString shorter = write("short.mov", "abc");
    EXPECT_EQ(media::fingerprint(shorter, 10, 0), expectedFingerprint("abc", 10, 0));
    // Recomputing would give the very same text, so the refusal rests on the file holding 3 bytes
    // and not the 10 claimed.
    EXPECT_FALSE(media::matches(shorter, 10, media::fingerprint(shorter, 10, 0).value()));
    // A tail that cannot be read adds nothing.
    EXPECT_EQ(media::fingerprint(shorter, 3 * kPiece, 0), expectedFingerprint("abc", 3 * kPiece, 0));
}

TEST_F(MediaFingerprint, NothingButARegularFileHasAFingerprintAndNothingBlocks) {
    const QString fifo = dir.filePath("pipe.mov");
    test::makeFifo(fifo);
    QDir().mkpath(dir.filePath("folder.mov"));
    write("link-target.mov", "abc");
    test::makeSymlink(dir.filePath("link-target.mov"), dir.filePath("link.mov"));
    test::makeSymlink(dir.filePath("nowhere.mov"), dir.filePath("dangling.mov"));
    // The last path has a NUL after the name of an existing file. A C call would stop reading
    // there and open link-target.mov, so the path has to be refused as a whole.
    const QString paths[] = {fifo,
                             dir.filePath("folder.mov"),
                             dir.filePath("missing.mov"),
                             dir.filePath("dangling.mov"),
                             QString(),
                             dir.filePath("link-target.mov") + QChar(0) + "x"};
    // If the worker is stuck opening the pipe for reading, the second function opens the write end
    // and closes it, which lets the reader go on. O_NONBLOCK keeps that open from waiting itself
    // when no reader is there.
    const bool returned = test::returnsInTime(
        [&] {
            for (const QString& path : paths) {
                EXPECT_EQ(media::fingerprint(path, 3, 0), std::nullopt) << path.toStdString();
                EXPECT_FALSE(media::matches(path, 0, "abc:0")) << path.toStdString();
            }
        },
        [&] { ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)); });
    EXPECT_TRUE(returned) << "a read of a FIFO blocked";
    // A link to a regular file is read as that file.
    EXPECT_EQ(media::fingerprint(dir.filePath("link.mov"), 3, 0), expectedFingerprint("abc", 3, 0));
}

TEST(MediaFingerprintText, ContentPartIsTheFirstNonEmptyPiece) {
    struct Case {
        const char* fp;
        const char* content;
    };
    // Empty pieces are skipped, not returned: "::x:" gives "x", and a text with no colon is its
    // own content part.
    const Case cases[] = {
        {":", ""}, {"abc:", "abc"}, {":abc", "abc"}, {"", ""}, {"a:b:c", "a"}, {"abc", "abc"}, {"::x:", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(media::contentPart(c.fp), QString(c.content)) << c.fp;
}

TEST(MediaFingerprintText, ModificationTimeInNanosecondsSaturates) {
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();
    struct Case {
        QDateTime time;
        qint64 ns;
    };
    // Milliseconds are scaled by 1000000, so 1500 becomes 1500000000, and an invalid time counts
    // as 0. A signed 64-bit count reaches about 292 years either side of 1970, so 2263 and 1600
    // must stop at the limits instead of wrapping round.
    const Case cases[] = {
        {QDateTime(), 0},
        {QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), 0},
        {QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC), 1500000000},
        {QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC), -1000000},
        {QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC), 1700000000123000000},
        // Beyond 2262 and before 1677 no 64-bit count of nanoseconds holds the time.
        {QDateTime(QDate(2263, 1, 1), QTime(0, 0), Qt::UTC), kLargest},
        {QDateTime(QDate(1600, 1, 1), QTime(0, 0), Qt::UTC), kSmallest},
    };
    for (const Case& c : cases) EXPECT_EQ(media::modificationTimeNs(c.time), c.ns) << c.time.toString().toStdString();
}

}  // namespace
}  // namespace orvelo
