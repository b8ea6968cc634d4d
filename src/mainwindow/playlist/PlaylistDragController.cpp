/*
 * Turns pointer movement over the list into a drop target and, on release, into a move in the
 * model. Two kinds of drag share the source, target and cursor fields of the view state: a handle
 * drag stores an empty row list, a body drag stores the rows it carries, and that difference tells
 * them apart. Change events recompute the target; the end event carries out the move, unless it
 * would change nothing, and then resets the fields.
 */
#include "mainwindow/playlist/PlaylistDragController.h"

#include "log/Log.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/DragGeometry.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayer.h"

#include <QStringList>

#include <cmath>

namespace orvelo {

namespace {

constexpr std::string_view kDragTag = "DRAG";
// The share of a folder row's half height, around its middle, that drops into the folder.
constexpr double kFolderBand = 0.6;

void logDrag(const QString& message) { log::line(kDragTag, message.toStdString()); }

QString indexList(const std::vector<int>& indices) {
    QStringList texts;
    for (const int index : indices) texts.append(QString::number(index));
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

PlaylistManager::IndexSet toIndexSet(const std::vector<int>& indices) {
    return PlaylistManager::IndexSet(indices.begin(), indices.end());
}

}  // namespace

PlaylistDragController::PlaylistDragController(PlaylistColumnServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// The result is a gap, not a row: gap i lies just above row i. The change and end handlers both
// get their gap here, so the line shown and the move made follow the same calculation.
int PlaylistDragController::insertIndex(double cursorY) const {
    const PlaylistManager& playlist = services_.playlist;
    const int index =
        computeInsertIndex(services_.state.rowMidYs(), static_cast<int>(playlist.items().size()), cursorY);
    return playlist.pastCollapsedMembers(index);
}

// There is no line over a folder that would take the drop, nor at a gap that would change nothing,
// because the handlers store no insert index then.
std::optional<double> PlaylistDragController::insertionLineY() const {
    const PlaylistViewState& state = services_.state;
    if (!state.dropInsertIndex() || !state.dragSourceIndex()) return std::nullopt;
    return orvelo::insertionLineY(state.rowMidYs(), static_cast<int>(services_.playlist.items().size()),
                                  *state.dropInsertIndex());
}

void PlaylistDragController::handleDragChanged(int sourceIndex, const RowDragValue& value) {
    PlaylistViewState& state = services_.state;
    if (!state.dragSourceIndex()) {
        logDrag(QStringLiteral("start row=%1").arg(sourceIndex));
        // The empty row list marks this as a handle drag, which handleRowDragChanged and
        // handleRowDragEnded leave alone.
        state.setDragSource(sourceIndex, {});
    }
    state.setDragCursorY(value.location.y());
    const int insertAt = insertIndex(value.location.y());
    // The gaps on both sides of the row leave it where it is: for row 3 these are gap 3 above it
    // and gap 4 below it, while gap 5 would put it after row 4.
    const bool staysPut = insertAt == sourceIndex || insertAt == sourceIndex + 1;
    state.setDropTarget(std::nullopt, staysPut ? std::nullopt : std::optional<int>(insertAt));
}

void PlaylistDragController::handleDragEnded(int sourceIndex, const RowDragValue& value) {
    // The release position decides, not the target stored by the last change event.
    const int insertAt = insertIndex(value.location.y());
    if (insertAt == sourceIndex || insertAt == sourceIndex + 1) {
        logDrag(QStringLiteral("drop is no-op: source=%1 insertAt=%2").arg(sourceIndex).arg(insertAt));
    } else {
        logDrag(QStringLiteral("reorder %1 → insertAt %2").arg(sourceIndex).arg(insertAt));
        services_.playlist.moveItem({sourceIndex}, insertAt);
        afterMove();
    }
    resetDrag();
}

// Returns false without storing a source when the drag may not start, so the next change event
// tries again. The rows come from the selection, and the drag is refused if only folders and
// attached audio are left out of it.
bool PlaylistDragController::startBodyDrag(int sourceIndex) {
    PlaylistManager& playlist = services_.playlist;
    if (!playlist.namesRow(sourceIndex)) return false;
    const PlaybackState& playback = services_.player.playbackState();
    const auto current = playlist.currentItem();
    const bool sourcePlays = current && current->id == playlist.items()[sourceIndex].id &&
                             services_.player.isFileLoaded() && playback.isPlaying && !playback.isPaused;
    // A row that is playing cannot be grabbed by its body; once paused it can.
    if (sourcePlays) return false;
    // Must come before the rows are gathered, since they are read from the selection and the
    // grabbed row may not be in it yet.
    if (!playlist.selectedIndices().contains(sourceIndex)) playlist.selectItem(sourceIndex);

    std::vector<int> rows;
    for (const int index : playlist.selectedIndices()) {
        if (!playlist.namesRow(index)) continue;
        const PlaylistItem& row = playlist.items()[index];
        // A folder moves by its handle; attached audio travels with its still.
        if (!row.isFolder() && !row.isAttachedAudio()) rows.push_back(index);
    }
    if (rows.empty()) return false;
    logDrag(QStringLiteral("body start rows=%1").arg(indexList(rows)));
    services_.state.setDragSource(sourceIndex, std::move(rows));
    return true;
}

void PlaylistDragController::handleRowDragChanged(int sourceIndex, const RowDragValue& value) {
    PlaylistViewState& state = services_.state;
    if (!state.dragSourceIndex() && !startBodyDrag(sourceIndex)) return;
    // A source without rows means a handle drag is under way.
    if (state.dragSourceIndices().empty()) return;
    const double cursorY = value.location.y();
    state.setDragCursorY(cursorY);

    const RowMidYs& midYs = state.rowMidYs();
    const auto over = rowIndexAtCursorY(midYs, cursorY);
    // Only the middle band of a folder row drops into it, leaving its edges for gaps: with a half
    // height of 20 the band reaches 12 either way, so a cursor 13 from the middle falls through to
    // the insert position below.
    if (over && services_.playlist.namesRow(*over) && services_.playlist.items()[*over].isFolder() &&
        std::abs(cursorY - midYs.value(*over)) <= kFolderBand * rowApproxHalfHeight(midYs)) {
        state.setDropTarget(*over, std::nullopt);
        return;
    }
    const int insertAt = insertIndex(cursorY);
    const bool noOp = isNoOpMultiTarget(state.dragSourceIndices(), insertAt);
    state.setDropTarget(std::nullopt, noOp ? std::nullopt : std::optional<int>(insertAt));
}

void PlaylistDragController::handleRowDragEnded(const RowDragValue& value) {
    const PlaylistViewState& state = services_.state;
    PlaylistManager& playlist = services_.playlist;
    if (state.dragSourceIndex() && !state.dragSourceIndices().empty()) {
        const std::vector<int> rows = state.dragSourceIndices();
        const auto folder = state.dropTargetFolderIndex();
        // The folder was stored by an earlier event, so it is checked again; if that index no
        // longer names a folder, the drop goes to the gap at the cursor.
        if (folder && playlist.namesRow(*folder) && playlist.items()[*folder].isFolder()) {
            logDrag(QStringLiteral("body drop INTO folder at %1").arg(*folder));
            playlist.moveItems(toIndexSet(rows), playlist.items()[*folder].id);
            afterMove();
        } else {
            const int insertAt = insertIndex(value.location.y());
            if (isNoOpMultiTarget(rows, insertAt)) {
                logDrag(QStringLiteral("body drop is no-op: insertAt=%1").arg(insertAt));
            } else {
                logDrag(QStringLiteral("body reorder %1 → insertAt %2").arg(indexList(rows)).arg(insertAt));
                playlist.moveItems(toIndexSet(rows), insertAt);
                afterMove();
            }
        }
    }
    resetDrag();
}

// Also runs after a drop that moved nothing; a source left behind would make the next drag look
// already started.
void PlaylistDragController::resetDrag() {
    services_.state.setDragSource(std::nullopt, {});
    services_.state.setDropTarget(std::nullopt, std::nullopt);
    services_.state.setDragCursorY(std::nullopt);
}

void PlaylistDragController::afterMove() {
    services_.project.setHasUnsavedChanges(true);
    if (services_.transport.refreshAutoNextPreload) services_.transport.refreshAutoNextPreload();
}

}  // namespace orvelo
