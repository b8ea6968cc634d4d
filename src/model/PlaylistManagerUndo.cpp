// Undo of playlist edits. A step holds a copy of every row as it stood before the edit;
// undoing swaps that copy with the live rows (the swapped-out rows become the redo), and
// the current row, the selection and the anchor are found again by row id.

#include "model/PlaylistManager.h"

#include <QUndoCommand>

namespace orvelo {

class PlaylistUndoStep final : public QUndoCommand {
public:
    PlaylistUndoStep(PlaylistManager* manager, const QString& actionName, QList<PlaylistItem> snapshot)
        : QUndoCommand(actionName), manager_(manager), snapshot_(std::move(snapshot)) {}

    void undo() override { swapWithLiveRows(); }

    void redo() override {
        // The stack calls redo when the step is recorded; the edit itself follows then.
        if (justRecorded_) {
            justRecorded_ = false;
            return;
        }
        swapWithLiveRows();
    }

private:
    void swapWithLiveRows() {
        if (!manager_) {
            setObsolete(true);  // its playlist is gone; nothing left to restore
            return;
        }
        QList<PlaylistItem> live = manager_->items();
        manager_->restoreForUndo(snapshot_);
        snapshot_ = std::move(live);
    }

    QPointer<PlaylistManager> manager_;
    QList<PlaylistItem> snapshot_;
    bool justRecorded_ = true;
};

void PlaylistManager::setUndoStack(QUndoStack* stack) {
    undoStack_ = stack;
    if (stack && stack->count() == 0) stack->setUndoLimit(kUndoLevels);
}

void PlaylistManager::registerUndo(const QString& actionName) {
    if (!undoStack_) return;
    undoStack_->push(new PlaylistUndoStep(this, actionName, items_));
}

void PlaylistManager::restoreForUndo(const QList<PlaylistItem>& snapshot) {
    const NotedRows noted = noteRows();
    setItems(snapshot);

    const auto current = noted.current ? indexOfId(*noted.current) : std::nullopt;
    setCurrentIndex(current.value_or(-1));
    if (noted.current && !current && onUndoRemovedLoadedClip) onUndoRemovedLoadedClip();

    IndexSet selection;
    for (const QUuid& id : noted.selected) {
        if (const auto index = indexOfId(id)) selection.insert(*index);
    }
    setSelectedIndices(std::move(selection));
    const auto anchor = noted.anchor ? indexOfId(*noted.anchor) : std::nullopt;
    setSelectedIndex(anchor ? *anchor : (selectedIndices_.empty() ? -1 : *selectedIndices_.begin()));

    if (onUndoRestore) onUndoRestore();
}

}  // namespace orvelo
