/*
 * Works out what each playlist row is shown as and carries out what the user does to a row.
 * Signals from the player, the settings, the transcoder, the web renderer and the view state are
 * merged into one rowInputsChanged; rowInputs() then reads everything afresh, since no row state
 * is kept here. Edits run the other way: a changed copy of the row goes to the playlist manager,
 * the project is marked unsaved, and work for the player follows on a later turn of the scheduler.
 * The transport functions may be unset, so each is tested before it is called.
 */
#include "mainwindow/playlist/PlaylistListController.h"

#include "core/AppTime.h"
#include "mainwindow/GenlockMatch.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowOnAir.h"
#include "mainwindow/playlist/DefaultDisplayName.h"
#include "mainwindow/playlist/RowEdits.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "tools/transcode/TranscodeManager.h"
#include "web/WebRenderCoordinator.h"

#include <QPointer>

namespace orvelo {

namespace {
// Counted from the turn in which the settled edit is handled, not from the edit itself.
constexpr std::chrono::milliseconds kNextPreloadDelay{100};
}  // namespace

// Anything new that rowInputs() reads needs a connection here, or built rows keep their old look
// until some other signal arrives. Changes of the playlist itself, such as its selection, are not
// forwarded by this class.
PlaylistListController::PlaylistListController(PlaylistColumnServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    const auto changed = [this] { emit rowInputsChanged(); };
    connect(&services_.player, &VideoPlayer::playbackStateChanged, this, changed);
    connect(&services_.player, &VideoPlayer::isFileLoadedChanged, this, changed);
    connect(&services_.player, &VideoPlayer::clipInFlightChanged, this, changed);
    connect(&services_.player, &VideoPlayer::genlockFramerateChanged, this, changed);
    connect(&services_.settings.selectedOutputStableID, &SettingBase::changed, this, changed);
    connect(&services_.settings.outputMode, &SettingBase::changed, this, changed);
    connect(&services_.settings.tcControlEnabled, &SettingBase::changed, this, changed);
    connect(&services_.transcode, &TranscodeManager::changed, this, changed);
    connect(&services_.player.webRenderer(), &WebRenderCoordinator::pageProblemsChanged, this, changed);
    connect(&services_.state, &PlaylistViewState::inlineRenameIDChanged, this, changed);
    connect(&services_.state, &PlaylistViewState::dragChanged, this, changed);
}

// Being current with a file loaded is enough, so a paused clip counts too. The comparison is by
// id, so a copy of the row with other field values still matches.
bool PlaylistListController::isItemCurrentlyPlaying(const PlaylistItem& item) const {
    const auto current = services_.playlist.currentItem();
    return current && current->id == item.id && services_.player.isFileLoaded();
}

bool PlaylistListController::clipMismatchWarning(const PlaylistItem& item) const {
    // An external display has no genlock; sound, web pages and stills have no rate to lock.
    if (services_.settings.selectedOutputStableID.value().startsWith(QStringLiteral("display:"))) return false;
    if (item.isAudioItem() || item.kind == PlaylistItemKind::web) return false;
    // The extension is lowered first, so PNG and png are treated alike.
    if (PlaylistItem::stillImageExtensions().contains(pathExtension(item.url.path()).toLower())) return false;
    return clipMismatchesGenlock(item.fileInfo.frameRate, services_.player.genlockFramerate(),
                                 services_.settings.outputMode.value());
}

RowInputs PlaylistListController::rowInputs(int index, const PlaylistItem& item, int folderMemberCount) const {
    const PlaylistManager& playlist = services_.playlist;
    const PlaybackState& playback = services_.player.playbackState();
    const bool playing = playback.isPlaying && !playback.isPaused;
    const auto current = playlist.currentItem();
    // True for the folder whose member is the current row, whether the folder is open or
    // collapsed.
    const bool holdsCurrent = item.isFolder() && current && current->groupID == item.id;

    bool countsAsCurrent = false;
    if (item.isFolder()) {
        // A collapsed folder stands in for its hidden member; once it is open, the member's own
        // row is marked instead.
        countsAsCurrent = item.isCollapsed && holdsCurrent;
    } else {
        // Attached audio is marked together with the row directly above it: with current index 4
        // that is row 5. The test for index >= 1 keeps row 0 out if the current index is -1,
        // because -1 + 1 would match it.
        const bool attachedToCurrentStill =
            item.isAttachedAudio() && index >= 1 && index == playlist.currentIndex() + 1;
        countsAsCurrent = isItemCurrentlyPlaying(item) || attachedToCurrentStill;
    }

    const TranscodeManager& transcode = services_.transcode;
    // Progress belongs to the one item being converted; the other rows keep the default that
    // RowInputs gives them.
    const bool converting = transcode.isRunning() && transcode.currentItemID() == item.id;
    const auto& state = services_.state;
    RowInputs inputs(item, index);
    inputs.isSelected = playlist.selectedIndices().contains(index);
    inputs.isCurrentlyPlaying = countsAsCurrent;
    inputs.isCueing = !item.isFolder() && isRowCueing(playlist, services_.player, item);
    // What plays meanwhile is the clip before it.
    inputs.isActivelyPlaying = countsAsCurrent && playing && !inputs.isCueing;
    inputs.mismatchesGenlock = !item.isFolder() && clipMismatchWarning(item);
    inputs.isMember = item.groupID.has_value();
    inputs.folderMemberCount = item.isFolder() ? folderMemberCount : 0;
    inputs.isDropTarget = state.dropTargetFolderIndex() == index;
    // Pausing is enough to allow sorting again, because playing is false while paused.
    inputs.sortDisabled = holdsCurrent && playing;
    inputs.isRenaming = state.inlineRenameID() == item.id;
    inputs.isFileAvailable = item.isAvailable();
    if (!item.isFolder() && converting) inputs.transcodeProgress = transcode.currentProgress();
    inputs.transcodeDone = !item.isFolder() && transcode.recentlyCompletedIDs().contains(item.id);
    inputs.tcControlEnabled = services_.settings.tcControlEnabled.value();
    if (item.kind == PlaylistItemKind::web) inputs.webPageProblem = services_.player.webRenderer().pageProblem(item.id);
    return inputs;
}

void PlaylistListController::handleClick(int index, Qt::KeyboardModifiers modifiers) {
    PlaylistManager& playlist = services_.playlist;
    if (modifiers & Qt::ShiftModifier) {
        playlist.extendSelection(index);
    } else if (modifiers & Qt::ControlModifier) {
        playlist.toggleSelection(index);
    } else {
        playlist.selectItem(index);
    }
}

void PlaylistListController::handleDoubleClick(int index) {
    if (services_.transport.handleDoubleClick) services_.transport.handleDoubleClick(index);
}

// The rename state is cleared before any check, so in-place editing ends even when the index no
// longer names a row or the name is unchanged. Blank input brings back the default name, and "
// Intro " is stored as "Intro".
void PlaylistListController::commitInlineRename(int index, const QString& newName) {
    services_.state.setInlineRenameID(std::nullopt);
    PlaylistManager& playlist = services_.playlist;
    if (!playlist.namesRow(index)) return;
    const PlaylistItem& row = playlist.items()[index];
    const QString trimmed = newName.trimmed();
    const QString name = trimmed.isEmpty() ? defaultDisplayName(row) : trimmed;
    // An unchanged name stops here, so it neither updates the playlist nor marks the project
    // unsaved.
    if (name == row.displayName) return;
    PlaylistItem renamed = row;
    renamed.displayName = name;
    playlist.updateItem(renamed, row.isFolder() ? QStringLiteral("Rename Folder") : QStringLiteral("Rename Clip"));
    services_.project.setHasUnsavedChanges(true);
}

// A cancel that arrives late from one row must not end a rename that has since begun on another.
void PlaylistListController::cancelInlineRename(const QUuid& itemID) {
    if (services_.state.inlineRenameID() == itemID) services_.state.setInlineRenameID(std::nullopt);
}

void PlaylistListController::handleItemUpdate(const PlaylistItem& edited, int index) {
    PlaylistManager& playlist = services_.playlist;
    QString label;
    // The label comes from comparing the stored row with the edited one, so it has to be worked
    // out before updateItem() replaces the stored row. If the index now names a different row, the
    // label stays empty.
    if (playlist.namesRow(index) && playlist.items()[index].id == edited.id) {
        label = rowEditUndoLabel(playlist.items()[index], edited);
    }
    playlist.updateItem(edited, label);
    services_.project.setHasUnsavedChanges(true);
    followUpEdit(edited, index);
}

void PlaylistListController::followUpEdit(const PlaylistItem& edited, int index) {
    // Runs once the edit has settled; reads the playlist as it is then.
    appScheduler().schedule(std::chrono::milliseconds(0), [self = QPointer(this), edited, index] {
        // The controller may be destroyed before the scheduled call runs; the QPointer is then
        // null. The edited row is captured by value, so it does not depend on the caller's object.
        if (!self) return;
        const PlaylistColumnServices& services = self->services_;
        const auto current = services.playlist.currentItem();
        // The current row only needs its loop mode applied; the preload below concerns the row
        // that follows it.
        if (current && current->id == edited.id) {
            if (services.transport.applyLoopMode) services.transport.applyLoopMode(edited);
            return;
        }
        // An edit matters to the player here only if the row is the one that follows the current
        // row at this moment.
        if (services.playlist.followTargetIndex(services.playlist.currentIndex()) != index) return;
        services.player.updateNextVideoLoopSetting(edited.isLooping);
        // Looping overrides both autoplay flags: with autoplayNext and isLooping both set this is
        // false, and no preload is scheduled.
        const bool autoFollows = (edited.autoplayNext || edited.autoplayFirst) && !edited.isLooping;
        if (!autoFollows || !services.player.isFileLoaded()) return;
        appScheduler().schedule(kNextPreloadDelay, [self] {
            // Another delay has passed, so the controller has to be checked again.
            if (self && self->services_.transport.preloadNextVideoForAutoplay) {
                self->services_.transport.preloadNextVideoForAutoplay();
            }
        });
    });
}

// With confirmation switched on, only the index is recorded; the row stays and the project is not
// marked unsaved. Otherwise the row is removed first, so whatever the transport functions read of
// the playlist is already the shortened list.
void PlaylistListController::handleRemove(int index) {
    if (services_.settings.confirmBeforeDelete.value()) {
        services_.state.setPendingDeleteIndex(index);
        return;
    }
    services_.playlist.removeItem(index);
    services_.project.setHasUnsavedChanges(true);
    if (services_.transport.refreshAutoNextPreload) services_.transport.refreshAutoNextPreload();
    if (services_.transport.rebindLoadedLinkedAudioIfNeeded) services_.transport.rebindLoadedLinkedAudioIfNeeded();
}

void PlaylistListController::toggleCollapse(const QUuid& folderID) {
    services_.playlist.toggleFolderCollapsed(folderID);
}

}  // namespace orvelo
