#include "core/LogFiles.h"

#include "core/ExclusiveFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvelo {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Far beyond what a second can make; stops a loop over a folder that answers EEXIST to all.
constexpr int kLastSuffix = 9999;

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
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!std::filesystem::is_directory(path, failure)) {
        *error = QString::fromLocal8Bit(std::strerror(ENOTDIR));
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
