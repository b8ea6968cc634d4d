#include "core/LogFiles.h"

#include "core/ExclusiveFile.h"
#include "core/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelo {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Far beyond what a second can make; stops a loop over a folder that answers EEXIST to all.
constexpr int kLastSuffix = 9999;

QString reasonText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

}  // namespace

bool makeLogsFolder(const QString& folder, QString* error) {
    if (folder.isEmpty()) {
        *error = QStringLiteral("No Documents folder");
        return false;
    }
    const std::filesystem::path path(folder.toStdString());
    std::error_code failure;
    std::filesystem::create_directories(path.parent_path(), failure);
    if (failure) {
        *error = QString::fromStdString(failure.message());
        return false;
    }
    if (::mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        *error = reasonText(errno);
        return false;
    }
    // Opened without following a link, so that the folder checked is the folder changed.
    const FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen()) {
        const int code = errno;
        // A link put in the folder's place would send the logs wherever it points.
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode))
            *error = QStringLiteral("%1 is a symbolic link: remove it so that the folder can be made").arg(folder);
        else
            *error = reasonText(code);
        return false;
    }
    // A folder made earlier, by an older version or by hand, is made only the user's too.
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0 ||
        ((status.st_mode & 07777) != kFolderMode && ::fchmod(opened.get(), kFolderMode) != 0)) {
        *error = reasonText(errno) + QStringLiteral(" (") + folder + u')';
        return false;
    }
    return true;
}

QString stampedLogFile(const QString& folder, const QString& prefix, const QDateTime& time) {
    return folder + u'/' + prefix + u'_' + time.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".log");
}

int createLogFile(const QString& stamped, QString* created) {
    const QString base = stamped.chopped(int(std::strlen(".log")));
    const auto candidate = [&](int number) {
        return number == 1 ? stamped : QStringLiteral("%1 %2.log").arg(base).arg(number);
    };
    QString name;
    const int descriptor = createFirstFreeFile(candidate, O_WRONLY | O_APPEND, kFileMode, kLastSuffix, &name);
    if (descriptor >= 0) *created = name;
    return descriptor;
}

}  // namespace orvelo
