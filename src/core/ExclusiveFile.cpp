#include "core/ExclusiveFile.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvelo {

namespace {

// Tries candidate(1), candidate(2), … with `make`, which fails with EEXIST on a taken name.
// The first result that is not that failure.
int firstFree(const std::function<QString(int number)>& candidate, int attempts, QString* name,
              const std::function<int(const QByteArray& path)>& make) {
    for (int number = 1; number <= attempts; ++number) {
        *name = candidate(number);
        const int result = make(QFile::encodeName(*name));
        if (result >= 0 || errno != EEXIST) return result;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int createFirstFreeFile(const std::function<QString(int number)>& candidate, int openFlags, mode_t mode, int attempts,
                        QString* name) {
    return firstFree(candidate, attempts, name, [&](const QByteArray& path) {
        return ::open(path.constData(), openFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
}

bool nameFirstFreeFile(int unnamedFd, const std::function<QString(int number)>& candidate, int attempts,
                       QString* name) {
    // Through /proc: linking the descriptor itself (AT_EMPTY_PATH) needs a privilege.
    const QByteArray descriptorPath = "/proc/self/fd/" + QByteArray::number(unnamedFd);
    return firstFree(candidate, attempts, name, [&](const QByteArray& path) {
               // linkat never follows or replaces what holds the new name: a taken one is EEXIST.
               return ::linkat(AT_FDCWD, descriptorPath.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
           }) == 0;
}

}  // namespace orvelo
