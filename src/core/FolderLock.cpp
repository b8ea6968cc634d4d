/*
 * Takes an exclusive flock on the folder's own descriptor and keeps that descriptor only once
 * locked, so the destructor has nothing to close after a failure.
 */
#include "core/FolderLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace orvelo {

FolderLock::FolderLock(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    int locked;
    // A signal can interrupt the wait; only that case retries.
    do {
        locked = ::flock(descriptor, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(descriptor);
        return;
    }
    descriptor_ = descriptor;
}

FolderLock::~FolderLock() {
    // Closing the last descriptor releases the lock.
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace orvelo
