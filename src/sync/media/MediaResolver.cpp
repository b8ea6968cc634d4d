#include "sync/media/MediaResolver.h"

#include "log/Log.h"
#include "sync/media/HomeSubstitution.h"
#include "sync/media/MediaFingerprint.h"
#include "sync/media/PeerPathRules.h"
#include "sync/mirror/PathContainment.h"

#include <QDir>
#include <QFileInfo>

#include <initializer_list>

namespace orvelo::media {
namespace {

using MediaFile = SyncMessage::MediaManifest::MediaFile;

constexpr std::string_view kMediaLogTag = "SYNC-MEDIA";

// Peer text in a log line, cut and escaped so that it cannot forge a line of its own.
std::string forLog(const QString& text) { return log::outsideText(text.toStdString()); }

// The folder followed to its real path; empty when there is no such folder, which admits nothing.
QString canonicalFolder(const QString& folder) {
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

class ManifestPass {
public:
    ManifestPass(const ResolutionPlaces& places, MirrorMap map)
        : places_(places), mirrorRoot_(canonicalFolder(places.mirrorRoot)),
          showFolder_(canonicalFolder(places.localShowFolder)), home_(canonicalFolder(places.home)) {
        resolution_.map = std::move(map);
    }

    void resolve(const MediaFile& file) { (found(file) ? resolution_.present : resolution_.missing).append(file.uuid); }

    Resolution result() && { return std::move(resolution_); }

private:
    // The candidates in order; the first that matches records where the file was found.
    bool found(const MediaFile& file) {
        if (foundAtMapEntryOrName(file)) return true;
        const bool mayLookOutsideTheMirror = places_.instance < 2 && file.originalPath;
        if (mayLookOutsideTheMirror && foundPreStaged(file)) return true;
        if (mayLookOutsideTheMirror && foundUnderThisHome(file)) return true;
        return foundInShowFolder(file);
    }

    bool foundAtMapEntryOrName(const MediaFile& file) {
        const auto entry = resolution_.map.constFind(file.uuid);
        if (entry != resolution_.map.constEnd()) {
            // This machine's own record: absolute where it was found outside the mirror root.
            if (entry->startsWith(QLatin1Char('/'))) return isMatchAt(file, *entry, {mirrorRoot_, showFolder_, home_});
            return isMatchAt(file, QDir(places_.mirrorRoot).filePath(*entry), {mirrorRoot_});
        }
        if (!isBareFileName(file.fileName)) {
            log::line(kMediaLogTag,
                      log::format("ignoring the file name \"%s\" from the peer: it is not a plain file name",
                                  forLog(file.fileName).c_str()));
            return false;
        }
        if (!isMatchAt(file, QDir(places_.mirrorRoot).filePath(file.fileName), {mirrorRoot_})) return false;
        resolution_.map.insert(file.uuid, file.fileName);
        return true;
    }

    bool foundPreStaged(const MediaFile& file) {
        const QString& path = *file.originalPath;
        if (!isMatchAt(file, path, {home_, showFolder_, mirrorRoot_})) return false;
        resolution_.map.insert(file.uuid, path);
        log::line(kMediaLogTag, log::format("%s found pre-staged at %s — no transfer", forLog(file.fileName).c_str(),
                                            forLog(path).c_str()));
        return true;
    }

    bool foundUnderThisHome(const MediaFile& file) {
        const std::optional<QString> path = homeSubstituted(*file.originalPath, places_.home);
        if (!path || !isMatchAt(file, *path, {home_})) return false;
        resolution_.map.insert(file.uuid, *path);
        log::line(kMediaLogTag, log::format("%s found under this user's folder at %s — no transfer",
                                            forLog(file.fileName).c_str(), forLog(*path).c_str()));
        return true;
    }

    bool foundInShowFolder(const MediaFile& file) {
        if (places_.localShowFolder.isEmpty() || !file.showRel) return false;
        if (!isSafeRelativePath(*file.showRel)) {
            log::line(kMediaLogTag,
                      log::format("%s: ignoring the show-relative path \"%s\" from the peer: it is not a plain "
                                  "path below the show folder",
                                  forLog(file.fileName).c_str(), forLog(*file.showRel).c_str()));
            return false;
        }
        const QString path = QDir(places_.localShowFolder).filePath(*file.showRel);
        if (!isMatchAt(file, path, {showFolder_})) return false;
        resolution_.map.insert(file.uuid, path);
        log::line(kMediaLogTag, log::format("%s resolved in show folder — no transfer", forLog(file.fileName).c_str()));
        return true;
    }

    // The file at `path`, followed through every link, is the manifest's file and lies below
    // one of `folders`. A path that leads anywhere else is refused with a line saying so; one
    // where nothing exists is simply no match.
    bool isMatchAt(const MediaFile& file, const QString& path, std::initializer_list<QString> folders) const {
        if (path.isEmpty()) return false;
        // A relative path from the peer would be read against this process's working folder;
        // a NUL would cut the path short.
        if (!QDir::isAbsolutePath(path) || path.contains(QChar(0))) return refused(file, path, path);
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty()) return false;
        for (const QString& folder : folders)
            if (isBelowFolder(real, folder)) return matches(real, file.size, file.fp);
        return refused(file, path, real);
    }

    static bool refused(const MediaFile& file, const QString& path, const QString& real) {
        const std::string name = forLog(file.fileName);
        if (real == path || real == QDir::cleanPath(path))
            log::line(kMediaLogTag, log::format("%s: ignoring %s, outside the folders media may come from",
                                                name.c_str(), forLog(path).c_str()));
        else
            log::line(kMediaLogTag,
                      log::format("%s: ignoring %s, which leads to %s outside the folders media may come from",
                                  name.c_str(), forLog(path).c_str(), forLog(real).c_str()));
        return false;
    }

    const ResolutionPlaces& places_;
    const QString mirrorRoot_;
    const QString showFolder_;
    const QString home_;
    Resolution resolution_;
};

}  // namespace

Resolution resolveManifest(const SyncMessage::MediaManifest& manifest, const ResolutionPlaces& places, MirrorMap map) {
    ManifestPass pass(places, std::move(map));
    for (const MediaFile& file : manifest.files) pass.resolve(file);
    return std::move(pass).result();
}

}  // namespace orvelo::media
