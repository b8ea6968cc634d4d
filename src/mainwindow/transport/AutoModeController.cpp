/*
 * Works out the current row's auto and loop flags and stores them. Each edit changes a copy of the
 * row, which updateItem() takes back with an undo label before the project is marked modified. The
 * cycle itself is a pure function of the row, apart from the code that stores it.
 */
#include "mainwindow/transport/AutoModeController.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"

namespace orvelo {

AutoModeController::AutoModeController(TransportContext context, QObject* parent)
    : QObject(parent), context_(context) {}

// autoplayNext is tested first and so wins if both flags are set. Both steps into an auto mode
// clear the loop, while the step to off keeps the loop flag as it stands.
AutoModeController::CycleStep AutoModeController::nextAutoMode(const PlaylistItem& row) {
    static const QString kAutoFirst = QStringLiteral("Toggle Auto-First");
    if (row.autoplayNext) return {false, true, false, kAutoFirst};
    if (row.autoplayFirst) return {false, false, row.isLooping, kAutoFirst};
    return {true, false, false, QStringLiteral("Toggle Auto-Follow")};
}

void AutoModeController::cycleAutoMode() {
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    const CycleStep step = nextAutoMode(*row);
    row->autoplayNext = step.autoplayNext;
    row->autoplayFirst = step.autoplayFirst;
    row->isLooping = step.isLooping;
    context_.playlist.updateItem(*row, step.undoLabel);
    context_.project.setHasUnsavedChanges(true);
}

void AutoModeController::toggleAutoNext() {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (row && !row->isAttachedAudio()) cycleAutoMode();
}

void AutoModeController::toggleLoop() {
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row || row->isAttachedAudio()) return;
    row->isLooping = !row->isLooping;
    // Switching the loop off leaves the auto flags alone.
    if (row->isLooping) {
        row->autoplayNext = false;
        row->autoplayFirst = false;
    }
    context_.playlist.updateItem(*row, QStringLiteral("Toggle Loop"));
    context_.project.setHasUnsavedChanges(true);
}

bool AutoModeController::autoModeActive() const {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    return row && (row->autoplayNext || row->autoplayFirst);
}

}  // namespace orvelo
