/*
 * Creates, replaces, reads and removes a small private file through POSIX calls. `prepareFolder`
 * has to succeed before the first `replace`, which opens the folder but does not create it.
 * `replace` then works relative to that one open descriptor, so the temporary, the rename and the
 * clean-up stay in the same folder even if its path changes meanwhile. No state is kept between
 * calls.
 */
#include "sync/pairing/OwnerOnlyFile.h"

#include "core/AtomicFileWrite.h"
#include "core/FileDescriptor.h"
#include "sync/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace orvelo::owner_only_file {
namespace {

constexpr int kTemporaryNameAttempts = 16;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// The bytes are a temporary that lives to the end of the full expression, long enough for a system
// call taking constData() there; the pointer must not be kept.
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// A new file no other writer holds, created owner-only; O_EXCL with O_NOFOLLOW refuses any
// link or file already at the name.
int createTemporary(int folder, const QString& name, QString& temporary) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary = QStringLiteral(".") + name + QStringLiteral(".tmp-") +
                    QString::number(QRandomGenerator::system()->generate64(), 16);
        const int descriptor = ::openat(folder, encoded(temporary).constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        // Only a name already taken is worth another try with a new random suffix; success and any
        // other failure end the loop at once.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

}  // namespace

bool prepareFolder(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    // The result can be ignored: if a parent is still missing, the mkdir below fails and reports
    // it.
    QDir().mkpath(info.absolutePath());
    // The creation mode passes the umask, which may also take the owner's own bits.
    if (::mkdir(encoded(folder).constData(), kFolderMode) == 0)
        return ::chmod(encoded(folder).constData(), kFolderMode) == 0 || fileFailed(error, folder);
    if (errno != EEXIST) return fileFailed(error, folder);
    struct stat existing {};
    if (::stat(encoded(folder).constData(), &existing) != 0) return fileFailed(error, folder);
    if (!S_ISDIR(existing.st_mode)) return fileFailed(error, folder, ENOTDIR);
    // The mask only takes bits away: 0755 becomes 0700, and 0550 becomes 0500. A folder without
    // group or other bits is left alone.
    if ((existing.st_mode & 077) != 0 && ::chmod(encoded(folder).constData(), existing.st_mode & kFolderMode) != 0)
        return fileFailed(error, folder);
    return true;
}

bool replace(const QString& folderPath, const QString& name, const QByteArray& bytes, QString* error) {
    const QString target = QDir(folderPath).filePath(name);
    FileDescriptor folder(::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return fileFailed(error, target);

    QString temporary;
    FileDescriptor file(createTemporary(folder.get(), name, temporary));
    if (!file.isOpen()) return fileFailed(error, target);
    // The creation mode passed the umask; make it exactly owner read and write.
    bool written =
        ::fchmod(file.get(), kFileMode) == 0 && writeAllToDescriptor(file.get(), bytes) && ::fsync(file.get()) == 0;
    // close() stands to the left of && so that it runs even after a failed write. Its own failure
    // counts too, which keeps a file with possibly lost data from being renamed over the good one.
    written = file.close() && written;
    // A rename replaces whatever entry has the name, a link included, and follows none.
    written = written &&
              ::renameat(folder.get(), encoded(temporary).constData(), folder.get(), encoded(name).constData()) == 0;
    if (!written) {
        // Taken before unlinkat, which may set errno itself.
        const int code = errno;
        ::unlinkat(folder.get(), encoded(temporary).constData(), 0);
        return fileFailed(error, target, code);
    }
    // The sync of the file covered its content; this one is for the folder entry that the rename
    // changed. EINVAL means that such a descriptor cannot be synced, which is not counted as a
    // failure.
    if (::fsync(folder.get()) != 0 && errno != EINVAL) return fileFailed(error, target);
    return true;
}

std::optional<QByteArray> read(const QString& path, qint64 maxBytes, QString* problem) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here; with it the open
    // returns and the type check below refuses the FIFO.
    FileDescriptor file(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno != ENOENT) fileFailed(problem, path);
        return std::nullopt;
    }
    struct stat status {};
    // Asks the open descriptor and not the path, so the type and size belong to the very file that
    // is read below.
    if (::fstat(file.get(), &status) != 0) {
        fileFailed(problem, path);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > maxBytes) {
        if (problem)
            *problem = QStringLiteral("%1 (%2)").arg(S_ISREG(status.st_mode)
                                                         ? QStringLiteral("larger than %1 bytes").arg(maxBytes)
                                                         : QStringLiteral("not a regular file"),
                                                     path);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the size from fstat is
    // reached. An empty file skips the loop and gives empty bytes, not none.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fileFailed(problem, path);
            return std::nullopt;
        }
        // The file shrank after fstat. If 100 bytes were expected and 60 came, the truncate below
        // drops the 40 that were never filled.
        if (got == 0) break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

bool remove(const QString& path, QString* error) {
    if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT) return true;
    return fileFailed(error, path);
}

}  // namespace orvelo::owner_only_file
