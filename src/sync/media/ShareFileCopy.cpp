#include "sync/media/ShareFileCopy.h"

#include "core/AtomicFileWrite.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace orvelo::media {
namespace {

constexpr std::int64_t kLargestChunkBytes = 8 * 1024 * 1024;
const QString kPartSuffix = QStringLiteral(".part");

QString failure(int code, const QString& path) { return QStringLiteral("%1 (%2)").arg(qt_error_string(code), path); }

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) ::close(std::exchange(descriptor, -1));
}

// The folder with every link resolved, as the copy's folders are opened below it.
std::optional<QString> resolvedFolder(const QString& folder) {
    char* resolved = ::realpath(QFile::encodeName(folder).constData(), nullptr);
    if (!resolved) return std::nullopt;
    const QString path = QFile::decodeName(resolved);
    std::free(resolved);
    return path;
}

// `path` relative to `folder` when it lies below it (cleaned texts compared).
std::optional<QString> relativeBelow(const QString& path, const QString& folder) {
    if (!isBelowFolder(path, folder)) return std::nullopt;
    return QDir(QDir::cleanPath(folder)).relativeFilePath(QDir::cleanPath(path));
}

// A FIFO or device would block the open or never end; only a regular file is copied.
int openSource(const QString& path, QString& error) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = failure(errno, path);
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error = failure(errno, path);
    } else if (S_ISDIR(status.st_mode)) {
        error = failure(EISDIR, path);
    } else if (!S_ISREG(status.st_mode)) {
        error = QStringLiteral("Not a regular file (%1)").arg(path);
    }
    if (!error.isEmpty()) {
        ::close(descriptor);
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return descriptor;
}

int openFolderBelow(int parent, const QByteArray& name) {
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folders from the show folder down to the destination's, each opened inside the one
// before without following a link, and made when missing. Unless the last is kept, the
// folders made here are removed again, so a copy that cannot start leaves nothing behind.
class FolderWalk {
public:
    explicit FolderWalk(int showFolder) : folders_{showFolder} {}
    ~FolderWalk() {
        if (!kept_) {
            for (std::size_t i = names_.size(); i-- > 0;)
                if (made_[i]) ::unlinkat(folders_[i], names_[i].constData(), AT_REMOVEDIR);
        }
        for (std::size_t i = 0; i < folders_.size(); ++i)
            if (!kept_ || i + 1 < folders_.size()) ::close(folders_[i]);
    }
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    int current() const { return folders_.back(); }
    int keep() {
        kept_ = true;
        return folders_.back();
    }

    // Enters `name`, making it when missing. False with errno set on failure.
    bool enter(const QByteArray& name) {
        const int parent = folders_.back();
        int folder = openFolderBelow(parent, name);
        bool made = false;
        if (folder < 0 && errno == ENOENT) {
            made = ::mkdirat(parent, name.constData(), 0777) == 0;
            // Another writer may make it first.
            if (!made && errno != EEXIST) return false;
            folder = openFolderBelow(parent, name);
            if (folder < 0 && made) {
                const int code = errno;
                ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
                errno = code;
            }
        }
        if (folder < 0) return false;
        folders_.push_back(folder);
        names_.push_back(name);
        made_.push_back(made);
        return true;
    }

private:
    std::vector<int> folders_;
    std::vector<QByteArray> names_;  // names_[i] lives in folders_[i]
    std::vector<bool> made_;
    bool kept_ = false;
};

// Why `name` could not be entered: a link gets its own words, as following it could lead
// anywhere on the share.
QString folderFailure(int code, int parent, const QByteArray& name, const QString& path) {
    struct stat status {};
    if ((code == ELOOP || code == ENOTDIR) && ::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode))
        return QStringLiteral("Is a symbolic link, not a folder (%1)").arg(path);
    return failure(code, path);
}

// Whatever had the part file's name (an old part file, or a link, hard link or FIFO put
// there) is removed first, so the new part file is a fresh one no write goes through.
int createFreshPartFile(int folder, const QByteArray& name) {
    ::unlinkat(folder, name.constData(), 0);
    return ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace

ShareFileCopy::ShareFileCopy(const QString& source, const QString& destination, const QString& showFolder)
    : source_(source), destination_(QDir::cleanPath(destination)) {
    const QString show = QDir::cleanPath(showFolder);
    const std::optional<QString> realShow = resolvedFolder(show);
    if (!realShow) {
        error_ = failure(errno, show);
        return;
    }
    std::optional<QString> relative = relativeBelow(destination_, show);
    if (!relative) relative = relativeBelow(destination_, *realShow);
    if (!relative) {
        error_ = QStringLiteral("Not inside the show folder %1 (%2)").arg(show, destination_);
        return;
    }
    QStringList folders = relative->split(QLatin1Char('/'));
    const QString fileName = folders.takeLast();
    partName_ = fileName + kPartSuffix;

    sourceFd_ = openSource(source_, error_);
    if (sourceFd_ < 0) return;

    const int showFd = ::open(QFile::encodeName(*realShow).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (showFd < 0) {
        abandon(failure(errno, show));
        return;
    }
    FolderWalk walk(showFd);
    QString reached = show;
    for (const QString& folder : folders) {
        reached += QLatin1Char('/') + folder;
        const QByteArray name = QFile::encodeName(folder);
        const int parent = walk.current();
        if (!walk.enter(name)) {
            abandon(folderFailure(errno, parent, name, reached));
            return;
        }
    }
    partFd_ = createFreshPartFile(walk.current(), QFile::encodeName(partName_));
    if (partFd_ < 0) {
        abandon(failure(errno, destination_ + kPartSuffix));
        return;
    }
    folderFd_ = walk.keep();
    open_ = true;
}

ShareFileCopy::~ShareFileCopy() {
    if (open_ && !landed_) abandon(QString());
    closeIfOpen(partFd_);
    closeIfOpen(sourceFd_);
    closeIfOpen(folderFd_);
}

ShareFileCopy::Step ShareFileCopy::copyChunk(std::int64_t chunkBytes, std::int64_t& copied) {
    copied = 0;
    if (partFd_ < 0) return Step::failed;
    const auto size = static_cast<std::size_t>(std::clamp<std::int64_t>(chunkBytes, 1, kLargestChunkBytes));
    if (buffer_.size() < size) buffer_.resize(size);
    ssize_t read = -1;
    do {
        read = ::read(sourceFd_, buffer_.data(), size);
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        abandon(failure(errno, source_));
        return Step::failed;
    }
    if (read == 0) return Step::finished;
    if (!writeAllToDescriptor(partFd_, QByteArray::fromRawData(buffer_.data(), qsizetype(read)))) {
        abandon(failure(errno, destination_ + kPartSuffix));
        return Step::failed;
    }
    // What was read stays out of the page cache, which playback needs.
    ::posix_fadvise(sourceFd_, sourceOffset_, read, POSIX_FADV_DONTNEED);
    sourceOffset_ += read;
    copied = read;
    return Step::copied;
}

bool ShareFileCopy::land() {
    if (landed_) return true;
    if (partFd_ < 0) return false;
    bool synced = ::fsync(partFd_) == 0;
    int code = errno;
    // Some file systems report a failed write only when the file is closed.
    if (::close(std::exchange(partFd_, -1)) != 0 && synced) {
        synced = false;
        code = errno;
    }
    if (!synced) {
        abandon(failure(code, destination_ + kPartSuffix));
        return false;
    }
    const QByteArray part = QFile::encodeName(partName_);
    const QByteArray name = QFile::encodeName(partName_.chopped(kPartSuffix.size()));
    if (::renameat(folderFd_, part.constData(), folderFd_, name.constData()) != 0) {
        abandon(failure(errno, destination_));
        return false;
    }
    landed_ = true;
    closeIfOpen(sourceFd_);
    // A folder that cannot be synced (some file systems refuse with EINVAL) has nothing to sync.
    if (::fsync(folderFd_) != 0 && errno != EINVAL) {
        error_ = failure(errno, destination_);
        return false;
    }
    return true;
}

void ShareFileCopy::abandon(const QString& reason) {
    error_ = reason;
    closeIfOpen(partFd_);
    if (open_ && !landed_) ::unlinkat(folderFd_, QFile::encodeName(partName_).constData(), 0);
    open_ = false;
    closeIfOpen(sourceFd_);
    closeIfOpen(folderFd_);
}

}  // namespace orvelo::media
