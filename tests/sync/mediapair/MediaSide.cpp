/*
 * Wires a real SyncMedia to a test's MirrorWorld and records what passes between them. Messages
 * the media work sends are kept in sent_, and go on to the link only when the side was built on a
 * started one; resolutions are kept and then handed to the mirror. CopiedChunks listens to the
 * progress signal and turns it back into bytes per chunk. Tests call settle before they read state
 * that the media thread hands to the main thread.
 */
#include "MediaSide.h"

#include "SpawnedProcess.h"
#include "SyncPairingOfRole.h"
#include "sync/media/FileNameSearch.h"
#include "sync/mirror/MirrorFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace orvelo::test {

// media is declared before world, so it is already built when world gets its address. The services
// point into world and are therefore installed in the body, when both exist.
MediaSide::MediaSide(SyncRole role) : world(world.ownEngine, &media) {
    world.engine.setPairing(pairingOfRole(role));
    installMedia(false);
}

MediaSide::MediaSide(SyncEngine& startedLink) : world(startedLink, &media) { installMedia(true); }

// Members die in reverse order, world before media, so the media work is shut down here while the
// world and lists its callbacks use still exist.
MediaSide::~MediaSide() { media.shutDown(); }

void MediaSide::installMedia(bool forwardToLink) {
    // As the application's places do, the mirror's folders follow the show folder setting.
    QObject::connect(&world.settings.syncShowFolderPath, &SettingBase::changed,
                     [this] { world.places.localShowFolder = world.settings.syncShowFolderPath.value(); });
    // folderPlaces looks up world.currentPlaces at each call, so runAsSecondCopy can replace it
    // after this install. The short periods let a test see several sweeps within half a second.
    media.install(SyncMediaServices{
        .engine = &world.engine,
        .settings = &world.settings,
        .send =
            [this, forwardToLink](const SyncMessage& message) {
                sent_.push_back(message);
                if (forwardToLink) world.engine.send(message);
            },
        .folderPlaces = [this] { return world.currentPlaces(); },
        .mediaResolved =
            [this](const QByteArray& resolution) {
                // Recorded before the mirror reapplies, so the list already holds this resolution
                // during that call.
                resolutions.push_back(resolution);
                world.mirror.reapplyAfterMediaLanded(resolution);
            },
        .openFolder = {},
        // Only this machine's own folders: the search stays quick and sees no other test's files.
        .search = std::make_shared<media::BoundedFileNameSearch>(QStringList{world.folder.path()},
                                                                 media::BoundedFileNameSearch::Limits{}),
        .home = path(QStringLiteral("home")),
        .healPeriod = std::chrono::milliseconds(300),
        .sweepPeriod = std::chrono::milliseconds(100),
    });
}

// The last component is not made: a test that wants a folder there still has to call mkpath.
QString MediaSide::path(const QString& relative) const {
    const QString full = world.folder.filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

void MediaSide::setLocalShowFolder(const QString& folder) {
    QDir().mkpath(folder);
    world.settings.syncShowFolderPath.set(folder);
}

void MediaSide::runAsSecondCopy(const QString& sharedSettingsFile) {
    sharedStore_ = std::make_unique<UserDefaults>(sharedSettingsFile);
    sharedSettings_ = std::make_unique<AppSettings>(*sharedStore_);
    world.places.instance = 2;
    // Works on a copy of world.places and reads the show folder from the shared settings at each
    // call, so world.places.localShowFolder does not count for a second copy.
    world.currentPlaces = [this] {
        MirrorFolderPlaces places = world.places;
        places.localShowFolder = backupLocalShowFolder(*sharedSettings_, places.instance);
        return places;
    };
}

void MediaSide::addClipRows(const QStringList& paths) {
    QList<PlaylistItem> rows = world.playlist.items();
    for (const QString& file : paths) {
        PlaylistItem row(QUrl::fromLocalFile(file));
        // Set by hand, not read from the file: 25 frames are one second at makeClip's rate.
        row.fileInfo.totalFrames = 25;
        rows.append(row);
    }
    world.playlist.setItems(rows);
}

void MediaSide::push() { world.mirror.pushIfPrimary(true, false); }

std::vector<SyncMessage::MediaManifest> MediaSide::manifestsSent() const {
    std::vector<SyncMessage::MediaManifest> found;
    for (const SyncMessage& message : sent_)
        if (const auto* manifest = std::get_if<SyncMessage::MediaManifest>(&message.payload))
            found.push_back(*manifest);
    return found;
}

std::vector<SyncMessage::ResolvedReport> MediaSide::reportsSent() const {
    std::vector<SyncMessage::ResolvedReport> found;
    for (const SyncMessage& message : sent_)
        if (const auto* report = std::get_if<SyncMessage::ResolvedReport>(&message.payload)) found.push_back(*report);
    return found;
}

void MediaSide::settle() {
    // The order matters: events handled first would miss what the thread posts while it is waited
    // for.
    media.waitForMediaThread();
    QCoreApplication::processEvents();
}

bool copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy does not overwrite, so an existing target gives false too.
    return QFile::copy(from, to);
}

bool makeClip(const QString& path, int seconds, int pattern) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The pattern turns the hue by 37 degrees a step: one second of pattern 2 is
    // "testsrc2=d=1:s=160x90:r=25,hue=h=74".
    const QString source = QStringLiteral("testsrc2=d=%1:s=160x90:r=25,hue=h=%2").arg(seconds).arg(pattern * 37);
    // Spawned, not forked by QProcess: its child would run on this thread's stack, which the
    // thread checker would then take for this thread's own writes.
    const CommandResult made = runCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           source.toStdString(), "-c:v", "mpeg4", path.toStdString()});
    return made.exitCode == 0 && QFileInfo(path).size() > 0;
}

CopiedChunks::CopiedChunks(SyncMedia& media, const QString& fileName, qint64 fileBytes) {
    connection_ = QObject::connect(&media, &SyncMedia::progressChanged, [this, &media, fileName, fileBytes] {
        if (media.currentFileName() != fileName || media.currentFileProgress() <= 0) return;
        // Progress is a fraction, so fileBytes must be the file's true size: 0.05 of 40 MiB gives
        // 2 MiB. Rounding removes the floating-point error.
        const auto total = std::llround(media.currentFileProgress() * double(fileBytes));
        // The signal can come again with the same progress; recording it twice would put a chunk
        // of 0 bytes into sizes.
        if (totals_.empty() || totals_.back() != total) totals_.push_back(total);
    });
}

// The lambda holds this object's address, so it must not be called after the object is gone.
CopiedChunks::~CopiedChunks() { QObject::disconnect(connection_); }

std::vector<qint64> CopiedChunks::sizes() const {
    std::vector<qint64> sizes;
    qint64 before = 0;
    // exchange hands back the previous total while storing this one: totals of 2, 4 and 12 MiB
    // give chunks of 2, 2 and 8 MiB.
    for (const qint64 total : totals_) sizes.push_back(total - std::exchange(before, total));
    return sizes;
}

std::optional<PlaylistItem> MediaPair::backupRow(const QString& fileName) const {
    for (const PlaylistItem& row : backup.world.playlist.items())
        if (row.url.fileName() == fileName) return row;
    return std::nullopt;
}

}  // namespace orvelo::test
