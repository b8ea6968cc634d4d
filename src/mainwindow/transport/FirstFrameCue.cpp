#include "mainwindow/transport/FirstFrameCue.h"

#include <QPointer>

#include "core/AppTime.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/transport/ClipRange.h"
#include "model/PlaylistManager.h"

namespace orvelo {

bool cueFirstFrame(VideoPlayer& player, const PlaylistManager& playlist, const PlaylistItem& row,
                   std::optional<bool> cueBlack, VideoPlayer::CueDone done) {
    return player.preloadAndShowFirstFrame(row.filePath(), cueFrame(row), linkedAudioPath(playlist, row), 0, cueBlack,
                                           std::move(done));
}

void startAtFrame(VideoPlayer& player, std::int64_t frame) {
    // The seek is the gated one: it hands on a pending start gate of the mirror first.
    if (frame >= 1 && player.playerRef() != nullptr) {
        player.playFromFrame(frame);
    } else {
        player.play();
    }
}

void scheduleStartAtFrame(VideoPlayer& player, std::int64_t frame, std::chrono::milliseconds delay) {
    QPointer<VideoPlayer> target(&player);
    appScheduler().schedule(delay, [target, frame] {
        if (target) startAtFrame(*target, frame);
    });
}

}  // namespace orvelo
