/*
 * Turns two fields of the view state into dialogs, and the answers into edits. A change of the
 * pending delete index or of the clear switch runs the matching method, which opens a dialog
 * through the presenter. The callback commits if the user confirmed and then resets the field
 * whichever way the answer went. One flag per dialog keeps a repeated change signal from opening a
 * second one.
 */
#include "mainwindow/playlist/PlaylistConfirmations.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/playlist/PlaylistEditCommits.h"
#include "model/PlaylistManager.h"
#include "ui/ConfirmationPresenter.h"

#include <QPointer>

namespace orvelo {

PlaylistConfirmations::PlaylistConfirmations(PlaylistColumnServices services, PlaylistEditCommits& commits,
                                             ConfirmationPresenter& presenter, QObject* parent)
    : QObject(parent), services_(std::move(services)), commits_(commits), presenter_(presenter) {
    connect(&services_.state, &PlaylistViewState::pendingDeleteIndexChanged, this,
            &PlaylistConfirmations::presentDelete);
    connect(&services_.state, &PlaylistViewState::showingClearConfirmationChanged, this,
            &PlaylistConfirmations::presentClear);
}

void PlaylistConfirmations::presentDelete() {
    const auto index = services_.state.pendingDeleteIndex();
    if (!index || deleteOpen_) return;
    if (!services_.playlist.namesRow(*index)) {
        // Withdraws a request for a row that does not exist, so the state does not go on asking.
        services_.state.setPendingDeleteIndex(std::nullopt);
        return;
    }
    const bool folder = commits_.pendingDeleteIsFolder();
    const QUuid itemID = services_.playlist.items()[*index].id;
    ConfirmationRequest request;
    request.title = folder ? QStringLiteral("Remove this folder and the clips inside it?")
                           : QStringLiteral("Remove this clip from the playlist?");
    request.message = commits_.pendingDeleteMessage();
    request.confirmText = folder ? QStringLiteral("Remove Folder") : QStringLiteral("Remove Clip");
    deleteOpen_ = true;
    // The QPointer is null once this object has been destroyed, so a late answer does nothing.
    presenter_.confirm(request, [self = QPointer(this), itemID](bool confirmed) {
        if (!self) return;
        self->deleteOpen_ = false;
        if (confirmed) self->commits_.commitDelete(itemID);
        self->services_.state.setPendingDeleteIndex(std::nullopt);
    });
}

void PlaylistConfirmations::presentClear() {
    if (!services_.state.showingClearConfirmation() || clearOpen_) return;
    ConfirmationRequest request;
    request.title = QStringLiteral("Clear the entire playlist?");
    // The count is the one at opening; commitClear acts on the list as it is when the answer
    // comes.
    request.message = clearConfirmationMessage(static_cast<int>(services_.playlist.items().size()));
    request.confirmText = QStringLiteral("Clear Playlist");
    clearOpen_ = true;
    presenter_.confirm(request, [self = QPointer(this)](bool confirmed) {
        if (!self) return;
        self->clearOpen_ = false;
        if (confirmed) self->commits_.commitClear();
        self->services_.state.setShowingClearConfirmation(false);
    });
}

}  // namespace orvelo
