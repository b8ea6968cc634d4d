/*
 * Carries the player's reading of the loaded file into the playlist's current row. The refresh
 * checks that the reading may be used, merges it with what the row holds and writes the row back;
 * the logging variant wraps it and turns each outcome into its log line.
 */
#include "mainwindow/CurrentItemFileInfo.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

// Trims by moving two indexes inward, then compares: " Unknown\t" becomes "Unknown" and is blank.
// The comparison is case-sensitive, so "unknown" counts as a name.
bool blank(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
    const QStringView trimmed = QStringView(text).mid(first, last - first);
    return trimmed.isEmpty() || trimmed == u"\u2014" || trimmed == u"Unknown" || trimmed == u"0";
}

// When both texts are blank, the incoming one stays.
void keepNamed(QString& merged, const QString& stored) {
    if (blank(merged) && !blank(stored)) merged = stored;
}

}  // namespace

// Starts from the incoming reading, so everything but these three texts is replaced, even by a
// zero.
VideoFileInfo mergedFileInfo(const VideoFileInfo& keeping, const VideoFileInfo& incoming) {
    VideoFileInfo merged = incoming;
    keepNamed(merged.format, keeping.format);
    keepNamed(merged.containerFormat, keeping.containerFormat);
    keepNamed(merged.pixelFormat, keeping.pixelFormat);
    return merged;
}

// The checks run in order and the first that fails names the result. The row is a copy, so nothing
// changes in the playlist until updateItem.
FileInfoRefresh refreshCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player) {
    std::optional<PlaylistItem> row = playlist.currentItem();
    if (!row || !player.isFileLoaded()) return FileInfoRefresh::nothingLoaded;
    if (playlist.isReordering()) return FileInfoRefresh::reordering;
    if (!player.isFileInfoFresh(row->filePath())) return FileInfoRefresh::notFresh;
    const VideoFileInfo& fresh = player.fileInfo();
    if (fresh.fileInfoVersion == row->fileInfoVersion) return FileInfoRefresh::unchanged;
    row->fileInfo = mergedFileInfo(row->fileInfo, fresh);
    // Recorded with the merged information, so that a repeated call with the same reading ends as
    // unchanged.
    row->fileInfoVersion = fresh.fileInfoVersion;
    playlist.updateItem(*row);
    return FileInfoRefresh::updated;
}

// The row is copied before the refresh, as the old duration and version could not be read
// afterwards.
void updateCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player) {
    const std::optional<PlaylistItem> before = playlist.currentItem();
    switch (refreshCurrentItemFileInfo(playlist, player)) {
    case FileInfoRefresh::nothingLoaded: break;
    case FileInfoRefresh::reordering: log::line("METADATA", "Skipping metadata update during reordering"); break;
    case FileInfoRefresh::notFresh:
        log::warning("METADATA-UPDATE", "WARNING: fileInfo not fresh, skipping metadata update");
        break;
    case FileInfoRefresh::unchanged:
        log::line("METADATA-UPDATE", "Skipping update - version unchanged: " + before->fileInfoVersion.toStdString());
        break;
    // The earlier copy surely holds a row here, since without one the refresh answers
    // nothingLoaded.
    case FileInfoRefresh::updated: {
        const std::optional<PlaylistItem> after = playlist.currentItem();
        // Kept in a variable so that the character pointer stays valid for both messages below.
        const QByteArray name = before->filename.toUtf8();
        log::line("METADATA-UPDATE",
                  log::format("About to update metadata for: %s (OLD duration: %.2f, NEW duration: %.2f)",
                              name.constData(), before->fileInfo.duration, player.fileInfo().duration));
        log::line("METADATA-UPDATE", "Version change: " + before->fileInfoVersion.toStdString() + " -> " +
                                         player.fileInfo().fileInfoVersion.toStdString());
        log::line("METADATA-UPDATE",
                  log::format("✅ Updated file info for: %s (version: %s, duration: %.2f)", name.constData(),
                              player.fileInfo().fileInfoVersion.toUtf8().constData(),
                              after ? after->fileInfo.duration : player.fileInfo().duration));
        break;
    }
    }
}

}  // namespace orvelo
