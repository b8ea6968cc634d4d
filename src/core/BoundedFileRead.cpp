/*
 * Reads a whole regular file into memory under a size limit and explains a refusal through the
 * problem argument. The file is opened first and examined through its descriptor, so the checks
 * and the reads concern the same file even if the path is replaced meanwhile. The measured size
 * only sets the first buffer; the loop reads to the actual end and applies the limit again.
 */
#include "core/BoundedFileRead.h"

#include "core/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

constexpr qint64 kPiece = 1 << 20;

QString whatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

// 8388608 reads as "8 MiB" and 1000 as "1000 bytes".
QString sizeText(qint64 bytes) {
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

std::nullopt_t failed(BoundedFileReadProblem& problem) {
    problem = {BoundedFileReadProblem::Kind::unreadable, QString::fromLocal8Bit(std::strerror(errno)), {}, errno};
    return std::nullopt;
}

std::nullopt_t tooLarge(BoundedFileReadProblem& problem, qint64 maxBytes) {
    problem = {BoundedFileReadProblem::Kind::tooLarge, QStringLiteral("larger than %1").arg(sizeText(maxBytes)), {}};
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> readBoundedRegularFile(const QString& path, qint64 maxBytes, BoundedFileReadProblem& problem,
                                                 const std::function<void()>& answered) {
    const auto answer = [&answered] {
        if (answered) answered();
    };
    // O_NOCTTY keeps a terminal device at this path from becoming the process's controlling
    // terminal.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    answer();
    if (!file.isOpen()) return failed(problem);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return failed(problem);
    if (!S_ISREG(status.st_mode)) {
        problem = {BoundedFileReadProblem::Kind::notRegularFile, QStringLiteral("not a regular file"),
                   whatItIs(status.st_mode)};
        return std::nullopt;
    }
    if (status.st_size > maxBytes) return tooLarge(problem, maxBytes);
    // One byte over the measured size: the read that finds the end needs room to land.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled > maxBytes) return tooLarge(problem, maxBytes);
        // The buffer doubles up to one byte past the limit. With maxBytes 100 and a measured size
        // of 10 it goes 11, 22, 44, 88, 101; filling all 101 proves the file too large. The test
        // above returns at that point, so read() is not asked for zero bytes, which would look
        // like the end.
        if (filled == bytes.size()) bytes.resize(std::min<qint64>(bytes.size() * 2, maxBytes + 1));
        const qint64 room = std::min<qint64>(bytes.size() - filled, kPiece);
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(room));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(problem);
        answer();
        if (got == 0) break;
        filled += got;
    }
    // Cuts the uninitialised tail, which is longer when the file shrank after it was measured.
    bytes.truncate(filled);
    return bytes;
}

}  // namespace orvelo
