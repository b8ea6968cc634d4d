/*
 * Replaces a file by writing a hidden part file in the same folder, syncing it and renaming it
 * over the target. The folder is opened once and the later steps work relative to its descriptor,
 * so they stay in that folder even if its path comes to name another one meanwhile.
 */
#include "sync/mirror/PartFileReplace.h"

#include "core/AtomicFileWrite.h"
#include "core/FileDescriptor.h"
#include "sync/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvelo {
namespace {

constexpr int kPartNameAttempts = 16;

int createUniquePartFile(int folder, const QString& name, QByteArray& partName) {
    for (int attempt = 0; attempt < kPartNameAttempts; ++attempt) {
        // The 64 random bits in hex make names such as ".Gala.orvelo.part-9f3c" unlikely to
        // collide.
        partName = QFile::encodeName(
            QStringLiteral(".%1.part-%2").arg(name, QString::number(QRandomGenerator::system()->generate64(), 16)));
        const int descriptor =
            ::openat(folder, partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try. After the last attempt errno still holds
        // EEXIST for the caller to report.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

}  // namespace

bool replaceThroughPartFile(const QString& folderPath, const QString& name, const QByteArray& bytes,
                            std::optional<mode_t> mode, QString* error) {
    const QString target = QDir(folderPath).filePath(name);
    FileDescriptor folder(
        ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) return fileFailed(error, target, errno);
    QByteArray partName;
    FileDescriptor part(createUniquePartFile(folder.get(), name, partName));
    if (!part.isOpen()) return fileFailed(error, target, errno);
    // fchmod sets the mode exactly, without the umask. The sync comes before the rename so that
    // the final name does not point at content that has not reached the disk.
    bool written = writeAllToDescriptor(part.get(), bytes) && (!mode || ::fchmod(part.get(), *mode) == 0) &&
                   ::fsync(part.get()) == 0;
    // Closing stands first in the condition so that it also happens after a failed write, and a
    // failed close prevents the rename.
    written = part.close() && written;
    written = written &&
              ::renameat(folder.get(), partName.constData(), folder.get(), QFile::encodeName(name).constData()) == 0;
    if (!written) {
        // Saved first, because unlinkat may overwrite errno.
        const int code = errno;
        ::unlinkat(folder.get(), partName.constData(), 0);
        return fileFailed(error, target, code);
    }
    // EINVAL is what a file system that cannot sync a folder answers, so it counts as success.
    if (::fsync(folder.get()) != 0 && errno != EINVAL) return fileFailed(error, target, errno);
    return true;
}

}  // namespace orvelo
