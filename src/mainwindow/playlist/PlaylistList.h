#pragma once

// The scrolling list of the playlist column. Rows are laid out from their fixed heights,
// so thousands of rows cost one pass over the playlist; only the rows inside the visible
// area are built as widgets (members of a collapsed folder never are), each keeping its
// identity (the row's id) while it stays visible. After every change the list recomputes
// each built row's inputs and hands them over; a row repaints only when they differ.
// Built rows report their vertical middles in the list's coordinates (the canvas) to the
// shared view state.

#include "mainwindow/playlist/RowInputs.h"

#include <QHash>
#include <QScrollArea>
#include <QUuid>

#include <functional>
#include <vector>

namespace orvelo {

class PlaylistItemView;
class PlaylistListController;

// Where the row drags go (the reorder that reads them comes with its own controller).
struct RowDragHandlers {
    std::function<void(int index, const RowDragValue&)> handleChanged;
    std::function<void(int index, const RowDragValue&)> handleEnded;
    std::function<void(int index, const RowDragValue&)> bodyChanged;
    std::function<void(int index, const RowDragValue&)> bodyEnded;
};

class PlaylistList final : public QScrollArea {
    Q_OBJECT
public:
    // folderDrop: files dropped on a folder row, with that folder's id.
    PlaylistList(PlaylistListController& controller, std::function<bool(const QMimeData&, const QUuid&)> folderDrop,
                 QWidget* parent = nullptr);

    void setDragHandlers(RowDragHandlers handlers) { dragHandlers_ = std::move(handlers); }
    // The list's coordinate space: rows sit on it at their laid-out places.
    QWidget* canvas() const { return canvas_; }
    // The built row of a playlist index; null when it is hidden or outside the visible area.
    PlaylistItemView* rowView(int index) const;
    std::vector<PlaylistItemView*> rowViews() const;
    // The row's place on the canvas; empty for a hidden row.
    QRectF rowRect(int index) const;
    void scrollToRow(int index);

    // Lays every row out again (after the rows or the scale changed).
    void relayoutRows();
    // Recomputes the built rows' inputs (after anything else they read changed).
    void refreshRows();

protected:
    // The rows follow the visible width, which a scroll bar coming or going changes too.
    bool viewportEvent(QEvent* event) override;

private:
    struct Slot {
        int index;
        double y;
        double height;
    };

    void realizeVisibleRows();
    RowCallbacks makeCallbacks(int index, const PlaylistItem& item);
    void applyDragDimming(PlaylistItemView& row, int index) const;
    void reportRowPositions();
    double currentScale() const;

    PlaylistListController& controller_;
    std::function<bool(const QMimeData&, const QUuid&)> folderDrop_;
    RowDragHandlers dragHandlers_;
    QWidget* canvas_;
    std::vector<Slot> slots_;  // in row order, hidden rows left out
    QHash<QUuid, int> folderMemberCounts_;
    QHash<QUuid, PlaylistItemView*> built_;
    double builtScale_ = 0;
};

}  // namespace orvelo
