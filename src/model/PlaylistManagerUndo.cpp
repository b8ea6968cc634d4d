// Undo of playlist edits. A step holds every row as it stood before its edit and after
// it; the current row, the selection and the anchor are found again by row id. Each side
// is taken from the live rows when the step leaves it, so that unlabelled edits made in
// between (a refreshed row) come back with that side.

#include "model/PlaylistManager.h"

#include <QUndoCommand>

#include <utility>

namespace orvelo {

class PlaylistUndoStep final : public QUndoCommand {
public:
    // The edit runs at the step's first redo, which the undo stack makes when it records it.
    PlaylistUndoStep(PlaylistManager* manager, const QString& actionName, std::function<void()> edit)
        : QUndoCommand(actionName), manager_(manager), before_(manager->items()), edit_(std::move(edit)) {}

    void undo() override { restore(after_, before_); }

    void redo() override {
        if (edit_) {
            std::exchange(edit_, nullptr)();
            return;
        }
        restore(before_, after_);
    }

private:
    void restore(QList<PlaylistItem>& leaving, const QList<PlaylistItem>& entering) {
        if (!manager_) {
            setObsolete(true);  // its playlist is gone; nothing left to restore
            return;
        }
        leaving = manager_->items();
        manager_->restoreForUndo(entering);
    }

    QPointer<PlaylistManager> manager_;
    QList<PlaylistItem> before_;
    QList<PlaylistItem> after_;
    // Only until the first redo: it may refer to the caller's locals.
    std::function<void()> edit_;
};

void PlaylistManager::setUndoStack(QUndoStack* stack) {
    undoStack_ = stack;
    if (stack && stack->count() == 0) stack->setUndoLimit(kUndoLevels);
}

void PlaylistManager::performUndoable(const QString& actionName, const std::function<void()>& edit) {
    if (!undoStack_) {
        edit();
        return;
    }
    undoStack_->push(new PlaylistUndoStep(this, actionName, edit));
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
