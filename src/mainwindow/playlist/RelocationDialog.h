#pragma once

// The dialog that asks the operator to locate a row's missing file, and the relocation it
// starts. Opened with open() (window-modal, never blocking); tests answer the presenter.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvelo {

class PlaylistManager;

// What the dialog shows.
struct RelocationRequest {
    QString title;
    QString message;
    QString prompt;
    QString startFolder;
};
// Shows the request and answers once: the chosen path, or nothing when cancelled.
using RelocationPresenter =
    std::function<void(const RelocationRequest& request, std::function<void(std::optional<QString> path)> done)>;

// The presenter as Qt's file dialog.
RelocationPresenter relocationDialog(QWidget* parent);

// Asks for the file of the row at the index, then runs the continuation (when given) once a
// file was chosen. An index that names no row asks nothing.
// Not built yet: the chosen file is not yet taken into the row; only the continuation runs.
void relocateClip(const PlaylistManager& playlist, const RelocationPresenter& presenter, int index,
                  std::function<void()> then);

}  // namespace orvelo
