#include "mainwindow/transport/FirstFrameCue.h"

#include <QFile>
#include <QPointer>

#include "core/AppTime.h"
#include "log/Log.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/transport/ClipRange.h"
#include "model/PlaylistItem.h"
#include "model/PlaylistManager.h"

#include <sys/stat.h>

namespace orvelo {

namespace {

// A device or a folder is refused as any unplayable file is: only a pipe's answer can change.
bool isPipe(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

bool refuseUnplayableCue(VideoPlayer& player, const PlaylistItem& row) {
    const QString& problem = row.fileInfo.problem;
    if (problem.isEmpty()) return false;
    // The availability sweep reads a regular file again once it changes; a pipe it never reads,
    // since a reading takes what the writer sends: for a pipe the cue is the new reading.
    if (isPipe(row.filePath())) return false;
    log::error("LOAD", "Not cued, the file cannot be played: " + problem.toStdString());
    // Cleared first, so that the same refusal again raises the alert again.
    player.setErrorMessage(std::nullopt);
    player.setErrorMessage(
        QStringLiteral("\u201c%1\u201d was not cued: %2 What is on air stays.").arg(row.displayName, problem));
    return true;
}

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

void scheduleStartAtFrame(VideoPlayer& player, std::int64_t frame, std::chrono::milliseconds delay,
                          std::uint64_t reservation) {
    QPointer<VideoPlayer> target(&player);
    appScheduler().schedule(delay, [target, frame, reservation] {
        if (target && target->claimStart(reservation)) startAtFrame(*target, frame);
    });
}

}  // namespace orvelo
