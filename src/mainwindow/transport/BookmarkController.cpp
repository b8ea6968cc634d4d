/*
 * Edits the current row's bookmarks, seeks to them and watches clicks while a note has the focus.
 * An edit copies the current row, changes the copy's list, gives it back through updateItem() and
 * marks the project modified; without a current row nothing is stored. Note focus runs through the
 * view state: a change of its focused id installs or removes the click monitor, and
 * endNoteEditing() only clears that id, so the monitor goes by the same path.
 */
#include "mainwindow/transport/BookmarkController.h"

#include <QWidget>

#include <algorithm>

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/transport/BookmarkMath.h"
#include "mainwindow/transport/ShuttleController.h"
#include "mainwindow/transport/TransportFrames.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncMirror.h"
#include "ui/ClickMonitor.h"

namespace orvelo {

BookmarkController::BookmarkController(TransportContext context, ShuttleController& shuttle, CenterReadoutHooks readout,
                                       QObject* parent)
    : QObject(parent), context_(context), shuttle_(shuttle), readout_(std::move(readout)) {
    connect(&context_.state, &PlaylistViewState::focusedBookmarkIDChanged, this,
            &BookmarkController::followFocusedBookmark);
}

BookmarkController::~BookmarkController() { removeBookmarkFocusMonitor(); }

void BookmarkController::saveBookmarkAtPlayhead() {
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    TimecodeBookmark bookmark;
    bookmark.frame = context_.state.roundedScrubFrame();
    insertBookmarkByFrame(row->bookmarks, bookmark);
    context_.playlist.updateItem(*row, QStringLiteral("Add Bookmark"));
    context_.project.setHasUnsavedChanges(true);
    // Called after the row is stored, so that the countdown can take the new bookmark into
    // account.
    readout_.showNextBookmarkCountdown();
}

void BookmarkController::jumpToBookmark(const TimecodeBookmark& bookmark) {
    const std::optional<PlaylistItem> row = context_.playlist.currentItem();
    const double rate = row ? playableRate(row->fileInfo.frameRate) : 1.0;
    // Frame 250 at a rate of 25 goes to the mirror as 10 seconds. The local seek takes the frame
    // itself and runs only when the mirror did not take the command.
    const double seconds = double(bookmark.frame) / rate;
    if (context_.mirror.interceptTransport(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, seconds))) return;
    shuttle_.seekPreservingPlayState(bookmark.frame);
}

void BookmarkController::updateBookmarkNote(const QUuid& id, const QString& note) {
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    const auto found = std::find_if(row->bookmarks.begin(), row->bookmarks.end(),
                                    [&id](const TimecodeBookmark& bookmark) { return bookmark.id == id; });
    // An unknown id or an unchanged text stores nothing and does not mark the project modified.
    if (found == row->bookmarks.end() || found->note == note) return;
    found->note = note;
    // Typing is stored keystroke by keystroke; an undo step each would bury the real edits.
    context_.playlist.updateItem(*row);
    context_.project.setHasUnsavedChanges(true);
}

void BookmarkController::deleteBookmark(const QUuid& id) {
    std::optional<PlaylistItem> row = context_.playlist.currentItem();
    if (!row) return;
    row->bookmarks.removeIf([&id](const TimecodeBookmark& bookmark) { return bookmark.id == id; });
    context_.playlist.updateItem(*row, QStringLiteral("Remove Bookmark"));
    context_.project.setHasUnsavedChanges(true);
}

void BookmarkController::endNoteEditing() { context_.state.setFocusedBookmarkID(std::nullopt); }

void BookmarkController::followFocusedBookmark() {
    if (context_.state.focusedBookmarkID()) {
        installBookmarkFocusMonitor();
    } else {
        removeBookmarkFocusMonitor();
    }
}

void BookmarkController::installBookmarkFocusMonitor() {
    // Going from one note to another can change the id without clearing it; the monitor already in
    // place then serves on.
    if (bookmarkFocusMonitor_) return;
    bookmarkFocusMonitor_ = new ClickMonitor(
        [this](QWidget* window, QWidget* hit) {
            // A click on a text control must not end the editing, since it may be in the note
            // itself or in another one that is taking the focus.
            if (!window || !hit || landsOnTextControl(hit)) return;
            // After the click reached its target, so a seek button of another row still seeks.
            QMetaObject::invokeMethod(this, &BookmarkController::endNoteEditing, Qt::QueuedConnection);
        },
        this);
}

// The QPointer becomes null with the deletion, so a second call does nothing and a later install
// makes a new monitor.
void BookmarkController::removeBookmarkFocusMonitor() { delete bookmarkFocusMonitor_; }

}  // namespace orvelo
