#include "mainwindow/CurrentItemFileInfo.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {
namespace {

bool blank(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
    const QStringView trimmed = QStringView(text).mid(first, last - first);
    return trimmed.isEmpty() || trimmed == u"\u2014" || trimmed == u"Unknown" || trimmed == u"0";
}

void keepNamed(QString& merged, const QString& stored) {
    if (blank(merged) && !blank(stored)) merged = stored;
}

}  // namespace

VideoFileInfo mergedFileInfo(const VideoFileInfo& keeping, const VideoFileInfo& incoming) {
    VideoFileInfo merged = incoming;
    keepNamed(merged.format, keeping.format);
    keepNamed(merged.containerFormat, keeping.containerFormat);
    keepNamed(merged.pixelFormat, keeping.pixelFormat);
    return merged;
}

FileInfoRefresh refreshCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player) {
    if (playlist.isReordering()) return FileInfoRefresh::reordering;
    std::optional<PlaylistItem> row = playlist.currentItem();
    if (!row || !player.isFileInfoFresh(row->filePath())) return FileInfoRefresh::notFresh;
    const VideoFileInfo& fresh = player.fileInfo();
    if (fresh.fileInfoVersion == row->fileInfoVersion) return FileInfoRefresh::unchanged;
    row->fileInfo = mergedFileInfo(row->fileInfo, fresh);
    row->fileInfoVersion = fresh.fileInfoVersion;
    playlist.updateItem(*row);
    return FileInfoRefresh::updated;
}

void updateCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player) {
    switch (refreshCurrentItemFileInfo(playlist, player)) {
    case FileInfoRefresh::reordering: log::line("METADATA-UPDATE", "Skipped: the playlist is being reordered"); break;
    case FileInfoRefresh::updated: {
        const VideoFileInfo& fresh = player.fileInfo();
        const QString name = playlist.currentItem() ? playlist.currentItem()->filename : fresh.filename;
        log::line("METADATA-UPDATE", log::format("%s: %lld frames at %.3f fps", name.toUtf8().constData(),
                                                 (long long)fresh.totalFrames, fresh.frameRate));
        break;
    }
    case FileInfoRefresh::notFresh:
    case FileInfoRefresh::unchanged: break;
    }
}

}  // namespace orvelo
