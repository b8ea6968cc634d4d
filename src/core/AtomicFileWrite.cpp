#include "core/AtomicFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace orvelo {
namespace {

constexpr int kTemporaryNameAttempts = 16;

bool failed(QString* error, int code, const QString& path) {
    if (error) *error = QStringLiteral("%1 (%2)").arg(qt_error_string(code), path);
    return false;
}

// The file a write to `path` lands in: the target of a symbolic link, so the link stays.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// Opens a new file beside `target` under a name no other writer holds.
int createTemporary(const QString& target, QString& temporary) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-") +
                    QString::number(QRandomGenerator::global()->generate(), 16);
        const int descriptor =
            ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// A folder that cannot be synced (some file systems refuse with EINVAL) has nothing to sync.
bool syncFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const int code = errno;
    ::close(descriptor);
    errno = code;
    return synced;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QString target = resolvedTarget(path);
    QString temporary;
    const int descriptor = createTemporary(target, temporary);
    if (descriptor < 0) return failed(error, errno, path);

    struct stat existing {};
    // Permissions are kept where the file system allows it; one that has none to set still saves.
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
        (void)::fchmod(descriptor, existing.st_mode & 07777);

    bool written = writeAllToDescriptor(descriptor, bytes) && ::fsync(descriptor) == 0;
    int code = errno;
    // Some file systems report a failed write only when the file is closed.
    if (::close(descriptor) != 0 && written) {
        written = false;
        code = errno;
    }
    if (written && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(QFile::encodeName(temporary).constData());
        return failed(error, code, path);
    }
    if (!syncFolder(QFileInfo(target).absolutePath())) return failed(error, errno, path);
    return true;
}

bool writeAllToDescriptor(int descriptor, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

}  // namespace orvelo
