#include "core/ExclusiveFile.h"

#include <QFile>

#include <fcntl.h>

#include <cerrno>

namespace orvelo {

int createFirstFreeFile(const std::function<QString(int number)>& candidate, int openFlags, mode_t mode, int attempts,
                        QString* name) {
    for (int number = 1; number <= attempts; ++number) {
        *name = candidate(number);
        const int descriptor =
            ::open(QFile::encodeName(*name).constData(), openFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace orvelo
