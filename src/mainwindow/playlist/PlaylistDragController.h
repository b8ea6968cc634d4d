#pragma once

// Reordering the list by dragging: a row's handle moves that row (a folder with its
// members, a still with its audio), the row body moves the selection and can drop it into
// a folder. Keeps the drag's fields in the view state, which the list and its overlays
// draw from, and calls the model when the drag ends. Main thread.

#include "mainwindow/playlist/PlaylistColumnServices.h"
#include "mainwindow/playlist/RowInputs.h"

#include <QObject>

namespace orvelo {

class PlaylistDragController final : public QObject {
    Q_OBJECT
public:
    explicit PlaylistDragController(PlaylistColumnServices services, QObject* parent = nullptr);

    void handleDragChanged(int sourceIndex, const RowDragValue& value);
    void handleDragEnded(int sourceIndex, const RowDragValue& value);
    void handleRowDragChanged(int sourceIndex, const RowDragValue& value);
    void handleRowDragEnded(const RowDragValue& value);

    // Where a drop at the cursor goes; past a collapsed folder's hidden members.
    int insertIndex(double cursorY) const;
    // The insertion line's y while one is offered, in list coordinates.
    std::optional<double> insertionLineY() const;

private:
    bool startBodyDrag(int sourceIndex);
    void resetDrag();
    void afterMove();

    PlaylistColumnServices services_;
};

}  // namespace orvelo
