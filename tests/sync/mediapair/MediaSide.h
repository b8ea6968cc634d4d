#pragma once

// One machine's media for a test: its mirror on a link (a started, paired one or one whose
// state the test sets), the media work wired to it as the application wires it, a home
// folder and show folders of its own in a temporary folder, and clip files made by ffmpeg.

#include "../engine/SyncMachine.h"
#include "../mirror/MirrorWorld.h"
#include "sync/media/SyncMedia.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvelo::test {

class MediaSide {
public:
    // The link's state is the test's to set.
    explicit MediaSide(SyncRole role);
    // On a started, paired link.
    explicit MediaSide(SyncEngine& startedLink);
    ~MediaSide();

    // A path inside this machine's temporary folder (its parents made).
    QString path(const QString& relative) const;
    // The Backup's local show folder, as the operator sets it.
    void setLocalShowFolder(const QString& folder);
    // Runs as the second copy of the program on the machine whose settings file is given (the
    // first copy's): the mirror and the media work find their folders there as the
    // application does, the show folder being whatever that file holds at the time.
    void runAsSecondCopy(const QString& sharedSettingsFile);
    // Rows of the given files, in order, as the operator adds them.
    void addClipRows(const QStringList& paths);
    // Pushes the project now (the Primary's mirror offers the manifest with it).
    void push();
    // Every message the media work sent, by case.
    std::vector<SyncMessage::MediaManifest> manifestsSent() const;
    std::vector<SyncMessage::ResolvedReport> reportsSent() const;

    // Waits for the media thread and then for what it handed to the main thread.
    void settle();

    SyncMedia media;
    MirrorWorld world;
    std::vector<QByteArray> resolutions;

private:
    void installMedia(bool forwardToLink);

    std::vector<SyncMessage> sent_;
    // This copy's store on the shared settings file, and its settings on it.
    std::unique_ptr<UserDefaults> sharedStore_;
    std::unique_ptr<AppSettings> sharedSettings_;
};

// The chunks a copy of one file went in, as the media work publishes its progress after each.
class CopiedChunks {
public:
    CopiedChunks(SyncMedia& media, const QString& fileName, qint64 fileBytes);
    ~CopiedChunks();

    // The bytes copied so far after each chunk.
    const std::vector<qint64>& totals() const { return totals_; }
    // The bytes of each chunk.
    std::vector<qint64> sizes() const;

private:
    QMetaObject::Connection connection_;
    std::vector<qint64> totals_;
};

// A Primary and a Backup on one link over real sockets on loopback (paired by the test), each
// with its media work, and the Backup's shared show folder.
struct MediaPair {
    // The Backup's row of the file name, as the operator sees it.
    std::optional<PlaylistItem> backupRow(const QString& fileName) const;

    SyncMachine primaryMachine{QStringLiteral("Primary")};
    SyncMachine backupMachine{QStringLiteral("Backup")};
    MediaSide primary{primaryMachine.engine};
    MediaSide backup{backupMachine.engine};
    const QString share = backup.path(QStringLiteral("Shows/ShowA"));
};

// Copies a file to `to`, making its folders; false when it could not.
bool copyFile(const QString& from, const QString& to);

// A short movie of `seconds` made by ffmpeg at `path` (its folder made); `pattern` tells
// otherwise equal clips apart. False when ffmpeg failed.
bool makeClip(const QString& path, int seconds = 1, int pattern = 0);

}  // namespace orvelo::test
