#include "sync/media/FileNameSearch.h"

#include "sync/media/PeerPathRules.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <deque>

namespace orvelo::media {
namespace {

using Clock = std::chrono::steady_clock;

struct Folder {
    QByteArray path;
    int depth = 0;
};

struct FolderListing {
    explicit FolderListing(DIR* stream) : stream(stream) {}
    ~FolderListing() {
        if (stream != nullptr) ::closedir(stream);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    DIR* stream;
};

// A root is opened as given (this user's home may itself be a link); a folder found by the
// walk is refused when it was swapped for a link after it was listed.
DIR* openFolder(const Folder& folder) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (folder.depth > 0 ? O_NOFOLLOW : 0);
    const int descriptor = ::open(folder.path.constData(), flags);
    if (descriptor < 0) return nullptr;
    DIR* stream = ::fdopendir(descriptor);
    if (stream == nullptr) ::close(descriptor);
    return stream;
}

// The entry's type without following a link; DT_UNKNOWN when it cannot be told.
unsigned char entryType(DIR* stream, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) return entry->d_type;
    struct stat status {};
    if (::fstatat(::dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    if (S_ISREG(status.st_mode)) return DT_REG;
    if (S_ISDIR(status.st_mode)) return DT_DIR;
    return DT_UNKNOWN;
}

QByteArray joined(const QByteArray& folder, const char* name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The roots that exist, followed to their real paths, without one that lies in another: a
// home under /srv is walked once, as part of /srv.
QStringList distinctRoots(const QStringList& roots) {
    QStringList real;
    for (const QString& root : roots) {
        const QString path = root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
        if (!path.isEmpty() && QFileInfo(path).isDir()) real.append(path);
    }
    QStringList distinct;
    for (qsizetype index = 0; index < real.size(); ++index) {
        const QString& path = real[index];
        const bool inAnother =
            std::any_of(real.begin(), real.end(), [&](const QString& other) { return isBelowFolder(path, other); });
        if (!inAnother && real.indexOf(path) == index) distinct.append(path);
    }
    return distinct;
}

}  // namespace

QStringList BoundedFileNameSearch::defaultRoots() {
    QStringList roots;
    for (const QString& root :
         {QDir::homePath(), QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/srv")})
        if (QFileInfo(root).isDir()) roots.append(root);
    return roots;
}

BoundedFileNameSearch::BoundedFileNameSearch(QStringList roots) : BoundedFileNameSearch(std::move(roots), Limits{}) {}

BoundedFileNameSearch::BoundedFileNameSearch(QStringList roots, Limits limits)
    : roots_(std::move(roots)), limits_(limits) {}

QStringList BoundedFileNameSearch::paths(const QString& fileName) const {
    if (!isBareFileName(fileName)) return {};
    const QByteArray wanted = QFile::encodeName(fileName);
    const Clock::time_point deadline = Clock::now() + limits_.maxTime;
    qint64 entriesLeft = limits_.maxEntries;
    QStringList found;
    // Breadth first: a show folder lies near the top of a disk or a home far more often than
    // deep down, and the caps then cut the least likely places.
    std::deque<Folder> folders;
    for (const QString& root : distinctRoots(roots_)) folders.push_back({QFile::encodeName(root), 0});
    while (!folders.empty()) {
        const Folder folder = std::move(folders.front());
        folders.pop_front();
        const FolderListing listing(openFolder(folder));
        if (listing.stream == nullptr) continue;
        while (const dirent* entry = ::readdir(listing.stream)) {
            const char* name = entry->d_name;
            if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) continue;
            if (--entriesLeft < 0 || Clock::now() >= deadline) return found;
            const unsigned char type = entryType(listing.stream, entry);
            if (type == DT_REG && wanted == name) {
                found.append(QFile::decodeName(joined(folder.path, name)));
            } else if (type == DT_DIR && folder.depth < limits_.maxDepth && name[0] != '.') {
                // Hidden folders (caches, the trash) hold no show, only old copies and bulk.
                folders.push_back({joined(folder.path, name), folder.depth + 1});
            }
        }
    }
    return found;
}

}  // namespace orvelo::media
