#pragma once

// What the list hands one playlist row: the compared inputs (everything the row draws
// from), the callbacks through which the row acts, and the row's variant. A row is
// repainted only when its inputs compare unequal; new callbacks alone never repaint it.

#include "model/PlaylistItem.h"

#include <qnamespace.h>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QMimeData;

namespace orvelo {

enum class RowVariant { folder, attachedAudio, clip };

// Folder rows first, then audio attached to the still above; every other row (file clip,
// still, audio file, web page) is a clip row.
RowVariant rowVariant(const PlaylistItem& item);

struct RowInputs {
    explicit RowInputs(PlaylistItem rowItem, int index = 0) : item(std::move(rowItem)), rowIndex(index) {}

    PlaylistItem item;
    int rowIndex = 0;
    bool isSelected = false;
    // The list's current row, the audio attached to it, or a collapsed folder holding it.
    bool isCurrentlyPlaying = false;
    bool isActivelyPlaying = false;
    bool mismatchesGenlock = false;
    bool isMember = false;
    int folderMemberCount = 0;
    bool isDropTarget = false;
    // Folder rows: not draggable while one of its members plays.
    bool sortDisabled = false;
    bool isRenaming = false;
    // Never drawn: a change of the file's availability must still repaint the row, which
    // asks the item while painting.
    bool isFileAvailable = true;
    std::optional<double> transcodeProgress;
    bool transcodeDone = false;
    bool tcControlEnabled = false;
    // Web rows: why the row's page is held back from playing; empty while nothing is wrong.
    QString webPageProblem;
    // The row is current and its clip is still being cued: the clip before it is on air.
    bool isCueing = false;

    // Member by member in declaration order, stopping at the first difference.
    friend bool operator==(const RowInputs&, const RowInputs&) = default;
};

// A drag of a row's handle or body, in the list's coordinates.
struct RowDragValue {
    QPointF startLocation;
    QPointF location;
    QPointF translation() const { return location - startLocation; }
};

// Unset optional callbacks are skipped.
struct RowCallbacks {
    std::function<void(const QString& newName)> onRenameCommit;
    std::function<void()> onRenameCancel;
    std::function<void()> onToggleCollapse;
    // A single click, with the modifier keys held as it happened.
    std::function<void(Qt::KeyboardModifiers modifiers)> onSelect;
    std::function<void(const PlaylistItem& edited)> onUpdate;
    std::function<void()> onRemove;
    std::function<void()> onDoubleClick;
    std::function<void(const RowDragValue&)> onDragChanged;
    std::function<void(const RowDragValue&)> onDragEnded;
    std::function<void(const RowDragValue&)> onBodyDragChanged;
    std::function<void(const RowDragValue&)> onBodyDragEnded;
    // Folder rows take dropped files; answers whether the drop was taken.
    std::function<bool(const QMimeData& data)> onDropFiles;
};

}  // namespace orvelo
