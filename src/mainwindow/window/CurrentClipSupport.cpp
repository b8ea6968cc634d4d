/*
 * Brings the player and the shared view state in line with the playlist's current row when that
 * row or its linked audio changes. A watcher compares row identities and, on a change, pushes gain
 * and transition and resets the scrub position. A separate check compares the row's linked audio
 * with the one last recorded in the state and re-cues the clip if they differ. That record joins
 * the two paths: the watcher writes it, the check reads and updates it.
 */
#include "mainwindow/window/CurrentClipSupport.h"

#include "log/Log.h"
#include "mainwindow/CurrentItemFileInfo.h"
#include "mainwindow/PlaylistRowQueries.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowSettingsPush.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

#include <QFileInfo>

#include <algorithm>

namespace orvelo {
namespace {

std::string lastComponent(const std::optional<QUrl>& url) {
    return url ? url->fileName().toStdString() : std::string("none");
}

// Clamps IN into the clip: with 100 frames an IN of 150 gives 99. With 0 frames the upper bound is
// held at 0, since clamp needs a range that is not reversed.
std::int64_t inPosition(const PlaylistItem& row) {
    if (!row.inFrame) return 0;
    return std::clamp<std::int64_t>(*row.inFrame, 0, std::max<std::int64_t>(row.fileInfo.totalFrames - 1, 0));
}

std::optional<QUuid> rowID(const std::optional<PlaylistItem>& row) {
    return row ? std::optional<QUuid>(row->id) : std::nullopt;
}

}  // namespace

CurrentClipSupport::CurrentClipSupport(TransportContext context, FollowTargetPreloader& preloader, QObject* parent)
    : QObject(parent), context_(context), preloader_(preloader) {}

void CurrentClipSupport::rebindLoadedLinkedAudioIfNeeded() {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || !context_.player.isFileLoaded()) return;
    if (row->kind == PlaylistItemKind::folder) return;
    // A clip that is itself an audio file takes no linked audio. The suffix is lowercased so that
    // the case of the file name does not matter.
    if (row->kind == PlaylistItemKind::clip &&
        PlaylistItem::audioFileExtensions().contains(QFileInfo(row->url.path()).suffix().toLower()))
        return;
    const std::optional<QUrl> audio = linkedAudioURL(context_.playlist, *row);
    const std::optional<QUrl> before = context_.state.lastBoundLinkedAudio();
    // Equal values, including none on both sides, end here, so repeated calls do not disturb the
    // picture with another cue.
    if (audio == before) return;
    log::line("LINKED-AUDIO", "rebinding loaded clip: " + lastComponent(before) + " -> " + lastComponent(audio));
    context_.state.setCppHandledTransition(context_.playlist.currentIndex());
    VideoPlayer& player = context_.player;
    player.preloadAndShowFirstFrame(row->filePath(), inPosition(*row),
                                    audio ? std::optional<QString>(audio->toLocalFile()) : std::nullopt, 0.0,
                                    row->startInBlack && !context_.settings.autoPlayOnLoad.value());
    context_.state.setLastBoundLinkedAudio(audio);
    preloader_.refreshAutoNextPreload();
}

void CurrentClipSupport::undoRestore() {
    context_.project.setHasUnsavedChanges(true);
    updateCurrentItemFileInfo(context_.playlist, context_.player);
    if (const std::optional<PlaylistItem> row = context_.playlist.currentItem()) {
        applyLoopMode(context_.player, row);
        context_.player.setClipGain(playbackGainDB(*row));
        pushTransitionToPlayer(context_.player, *row);
    }
    preloader_.refreshAutoNextPreload();
    rebindLoadedLinkedAudioIfNeeded();
    preloader_.reaimWebRenderers();
}

void CurrentClipSupport::watchCurrentRow() {
    if (watching_) return;
    watching_ = true;
    // The present row becomes the baseline, so starting the watch pushes nothing by itself.
    lastRowID_ = rowID(context_.playlist.currentItem());
    const auto check = [this] {
        const std::optional<QUuid> id = rowID(context_.playlist.currentItem());
        if (id == lastRowID_) return;
        lastRowID_ = id;
        currentRowChanged();
    };
    // Both signals are needed: an edit can put another row at an unchanged index, and a move can
    // give the same row a new index. The identity check lets only the first kind through.
    connect(&context_.playlist, &PlaylistManager::currentIndexChanged, this, check);
    connect(&context_.playlist, &PlaylistManager::itemsChanged, this, check);
}

void CurrentClipSupport::currentRowChanged() {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    context_.state.setScrubFrame(row ? double(inPosition(*row)) : 0.0);
    context_.state.setHasReachedEnd(false);
    context_.player.setClipGain(row ? playbackGainDB(*row) : 0.0);
    pushTransitionToPlayer(context_.player, row);
    // Recorded without a cue, so that the rebind check acts only on a link that changes after this
    // point.
    context_.state.setLastBoundLinkedAudio(row ? linkedAudioURL(context_.playlist, *row) : std::nullopt);
    preloader_.reaimWebRenderers();
}

}  // namespace orvelo
