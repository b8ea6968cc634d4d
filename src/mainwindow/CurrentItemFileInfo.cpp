#include "mainwindow/CurrentItemFileInfo.h"

#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"

namespace orvelo {

void updateCurrentItemFileInfo(PlaylistManager& playlist, VideoPlayer& player) {
    if (playlist.isReordering()) {
        log::line("METADATA-UPDATE", "Skipped: the playlist is being reordered");
        return;
    }
    std::optional<PlaylistItem> row = playlist.currentItem();
    if (!row || !player.isFileInfoFresh(row->filePath())) return;
    const VideoFileInfo& fresh = player.fileInfo();
    if (fresh.fileInfoVersion == row->fileInfoVersion) return;
    row->fileInfo = fresh;
    row->fileInfoVersion = fresh.fileInfoVersion;
    log::line("METADATA-UPDATE", log::format("%s: %lld frames at %.3f fps", row->filename.toUtf8().constData(),
                                             (long long)fresh.totalFrames, fresh.frameRate));
    playlist.updateItem(*row);
}

}  // namespace orvelo
