/*
 * Writes a project document to the mirror folder or to a visible place chosen by path, each under
 * its own limits. Mirror copies must stay below the mirror folder once links are resolved. Visible
 * copies need a project file name inside the local show folder or the home folder, and may replace
 * only a file that decodes as a project document. The checks run before the write, and each
 * refusal returns its reason to the caller.
 */
#include "sync/mirror/MirrorCopyWriter.h"

#include "core/AtomicFileWrite.h"
#include "model/ProjectFile.h"
#include "model/ProjectManager.h"
#include "sync/mirror/MirrorPlaces.h"
#include "sync/mirror/PartFileReplace.h"
#include "sync/mirror/PathContainment.h"
#include "sync/pairing/OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>

namespace orvelo {
namespace {

// Far above any real show's document; a larger file is something else with a project's name.
constexpr qint64 kMaxProjectDocumentBytes = 64 * 1024 * 1024;

MirrorWriteResult refused(const QString& reason) { return {false, reason}; }

// The folders the visible copy may be written in, as given and with their links resolved.
struct AllowedFolder {
    // The cleaned path is compared with the destination as requested, the resolved one with
    // folders whose links have been followed.
    QString path;
    QString resolved;
};

QList<AllowedFolder> allowedFolders(const MirrorFolderPlaces& places) {
    QList<AllowedFolder> folders;
    for (const QString& folder : {places.localShowFolder, QDir::homePath()}) {
        if (folder.isEmpty() || !QFileInfo(folder).isAbsolute()) continue;
        // canonicalFilePath is empty for a folder that does not exist, which drops it from the
        // list. With no folder left, every visible copy is refused.
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (!resolved.isEmpty() && QFileInfo(resolved).isDir()) folders.append({QDir::cleanPath(folder), resolved});
    }
    return folders;
}

bool resolvesInside(const QString& resolved, const QList<AllowedFolder>& folders) {
    for (const AllowedFolder& folder : folders)
        if (isAtOrBelowFolder(resolved, folder.resolved)) return true;
    return false;
}

// The nearest part of `folder` that exists (a dangling link counts as existing).
QString nearestExisting(QString folder) {
    // exists() follows links and is false for a dangling one, so isSymLink stops the walk there
    // instead of stepping past it. If only "/home/u/show" exists, "/home/u/show/a/b" yields
    // "/home/u/show".
    while (!QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

// The destination's folder, created when missing, with its links resolved; nothing when any
// part of the way leads outside the allowed folders.
std::optional<QString> preparedFolder(const QString& folder, const QList<AllowedFolder>& folders) {
    // Checked before mkpath, so that no folder is created through a link that leads elsewhere.
    const std::optional<QString> existing = resolvedPath(nearestExisting(folder));
    if (!existing || !resolvesInside(*existing, folders)) return std::nullopt;
    QDir().mkpath(folder);
    // The finished folder is resolved and checked again, because the first check covered only the
    // part that existed then.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isDir() || !resolvesInside(resolved, folders)) return std::nullopt;
    return resolved;
}

}  // namespace

MirrorWriteResult writeMirrorCopy(const QString& mirrorRoot, const QString& copyPath, const QByteArray& bytes) {
    if (!QDir().mkpath(mirrorRoot))
        return refused(QStringLiteral("the mirror folder %1 cannot be created").arg(mirrorRoot));
    // Both sides are resolved before they are compared; otherwise a link inside the mirror folder
    // could pass as lying below it.
    const std::optional<QString> root = resolvedPath(mirrorRoot);
    const std::optional<QString> copy = resolvedPath(copyPath);
    if (!root || !copy || !isBelowFolder(*copy, *root))
        return refused(QStringLiteral("%1 leads outside the mirror folder %2").arg(copyPath, mirrorRoot));
    QString error;
    // Writes to the resolved path, the same one that was just compared.
    if (!writeFileAtomically(*copy, bytes, &error)) return refused(error);
    return {true, {}};
}

MirrorWriteResult writeVisibleCopy(const QString& destination, const QByteArray& bytes,
                                   const MirrorFolderPlaces& places) {
    if (!QFileInfo(destination).isAbsolute() || !isProjectFileName(destination))
        return refused(QStringLiteral("%1 is not a project file name (.%2)")
                           .arg(destination, ProjectManager::projectExtensions().join(QStringLiteral(", ."))));
    const QList<AllowedFolder> folders = allowedFolders(places);
    // This first test looks at the requested path alone and creates nothing; preparedFolder then
    // deals with links.
    const bool placeAllowed = std::any_of(folders.begin(), folders.end(), [&](const AllowedFolder& folder) {
        return isBelowFolder(destination, folder.path);
    });
    if (!placeAllowed)
        return refused(QStringLiteral("%1 lies outside the show folder and the home folder").arg(destination));
    // Cleaning removes ".." steps before the path is split: "/home/u/a/../b" becomes "/home/u/b",
    // so folder and name belong together.
    const QString cleanDestination = QDir::cleanPath(destination);
    const std::optional<QString> folder = preparedFolder(QFileInfo(cleanDestination).absolutePath(), folders);
    if (!folder)
        return refused(QStringLiteral("the folder of %1 cannot be made, or leads outside the show folder and the "
                                      "home folder")
                           .arg(destination));

    const QString name = QFileInfo(cleanDestination).fileName();
    // Built on the resolved folder, so the steps below work in the place that was checked.
    const QString target = QDir(*folder).filePath(name);
    std::optional<mode_t> keptMode;
    struct stat existing {};
    // lstat looks at the name itself and not at a link's target, which is what lets the next line
    // recognise a link.
    if (::lstat(QFile::encodeName(target).constData(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) return refused(QStringLiteral("%1 is a symbolic link").arg(destination));
        // A file that cannot be read within the size limit is treated like one that does not
        // decode: it stays untouched.
        const std::optional<QByteArray> content = owner_only_file::read(target, kMaxProjectDocumentBytes);
        if (!content || !ProjectFile::decode(*content, nullptr))
            return refused(
                QStringLiteral("%1 exists and is not a project document; it was left as it is").arg(destination));
        // Keeps the permission bits only and drops the file type: 0100640 becomes 0640. For a new
        // file keptMode stays empty.
        keptMode = existing.st_mode & 0777;
    }
    QString error;
    if (!replaceThroughPartFile(*folder, name, bytes, keptMode, &error)) return refused(error);
    return {true, {}};
}

}  // namespace orvelo
