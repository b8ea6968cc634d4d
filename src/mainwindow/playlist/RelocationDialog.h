#pragma once

// The dialog that asks the operator to locate a row's missing file, and the relocation it
// starts. Opened with open() (window-modal, never blocking); tests answer the presenter.

#include "model/PlaylistItem.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvelo {

class PlaylistManager;
class ProjectManager;
class SyncEngine;
class SyncMirror;

// What the dialog shows. An empty start folder leaves the choice to the dialog.
struct RelocationRequest {
    QString title;
    QString message;
    QString prompt;
    QString startFolder;
    QString presetFileName;
};
// Shows the request and answers once: the chosen path, or nothing when cancelled.
using RelocationPresenter =
    std::function<void(const RelocationRequest& request, std::function<void(std::optional<QString> path)> done)>;

// The presenter as Qt's file dialog.
RelocationPresenter relocationDialog(QWidget* parent);

// What a relocation reads and edits; each must outlive an open dialog.
struct RelocationServices {
    PlaylistManager& playlist;
    ProjectManager& project;
    const SyncEngine& syncEngine;
    SyncMirror& mirror;
    RelocationPresenter presenter;
};

// Asks for the file of the offline row at the index and puts a row for the chosen file in
// its place ("Relocate Clip", one undo step), then runs the continuation (when given). A
// following Backup asks nothing and reports the row as what keeps it from following; a
// row whose file is back asks nothing. The row is found again by its id when the answer
// comes: a row removed meanwhile is left alone.
void relocateClip(const RelocationServices& services, int index, std::function<void()> then);

// The row for the chosen file: a new id, and the chosen file's path, name and information;
// every show setting of the old row (name, folder, flags, trims, bookmarks, trigger, gain,
// mute, transition, fades, attachment) carried over, with IN and OUT held to the new length.
PlaylistItem relocatedRow(const PlaylistItem& old, const QString& chosenPath);

// IN and OUT points past the end of the row's file are brought back to its last frame and
// its end; a file of unknown length leaves them as they are.
void holdTrimsToLength(PlaylistItem& row);

}  // namespace orvelo
