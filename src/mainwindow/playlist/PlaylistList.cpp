/*
 * Shows the playlist with widgets for just the rows in view. relayoutRows works out slots_, the
 * place of each row not hidden in a collapsed folder; realizeVisibleRows then builds, reuses or
 * drops widgets for the slots in the viewport; refreshRows updates the built ones where they
 * stand. Each signal enters at the step it needs, so scrolling does not recompute places. slots_
 * is sorted by both position and playlist index, and the binary searches depend on that. Input on
 * rows goes to the controller through callbacks.
 */
#include "mainwindow/playlist/PlaylistList.h"

#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/RowPositionReport.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/playlist/RowLayout.h"
#include "model/PlaylistManager.h"
#include "settings/AppSettings.h"
#include "ui/InterfaceScaling.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {
constexpr double kDraggedOpacity = 0.4;
}  // namespace

PlaylistList::PlaylistList(PlaylistListController& controller,
                           std::function<bool(const QMimeData&, const QUuid&)> folderDrop, QWidget* parent)
    : QScrollArea(parent), controller_(controller), folderDrop_(std::move(folderDrop)), canvas_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas stands for the full height of the playlist and is sized by relayoutRows, so the
    // scroll area must not fit it to the viewport.
    setWidgetResizable(false);
    canvas_->setObjectName(QStringLiteral("playlist"));
    canvas_->setFocusPolicy(Qt::NoFocus);
    setWidget(canvas_);
    viewport()->setAutoFillBackground(false);
    canvas_->setAutoFillBackground(false);

    const PlaylistColumnServices& services = controller_.services();
    connect(&services.playlist, &PlaylistManager::itemsChanged, this, [this, &playlist = services.playlist] {
        // Readings of files change what rows show, not where they stand.
        if (playlist.rowsKeepTheirPlaces())
            realizeVisibleRows();
        else
            relayoutRows();
    });
    // The current row, the selection and the row inputs change how rows look, not their places, so
    // updating the built widgets is enough. The font scale changes heights and needs a full
    // layout.
    connect(&services.playlist, &PlaylistManager::currentIndexChanged, this, &PlaylistList::refreshRows);
    connect(&services.playlist, &PlaylistManager::selectedIndicesChanged, this, &PlaylistList::refreshRows);
    connect(&controller_, &PlaylistListController::rowInputsChanged, this, &PlaylistList::refreshRows);
    connect(&services.settings.uiFontScale, &SettingBase::changed, this, &PlaylistList::relayoutRows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistList::realizeVisibleRows);
    relayoutRows();
}

double PlaylistList::currentScale() const { return scaleFactor(controller_.services().settings.uiFontScale.value()); }

void PlaylistList::relayoutRows() {
    const QList<PlaylistItem>& items = controller_.services().playlist.items();
    const double scale = currentScale();
    // A row gets its scale only in its constructor, so setRow could not bring a reused widget to
    // the new one.
    if (scale != builtScale_) {
        // Every row's fonts and heights change with the scale: build them afresh.
        for (PlaylistItemView* row : std::as_const(built_)) row->deleteLater();
        built_.clear();
        builtScale_ = scale;
    }

    // One pass for the folders (which are collapsed), one for the rows and the members they
    // count: each pass over tens of thousands of rows costs the window a millisecond.
    QSet<QUuid> collapsedFolders;
    folderMemberCounts_.clear();
    // Each folder starts at 0 here, so that the next pass can tell a real folder from a group ID
    // that has none in the list.
    for (const PlaylistItem& item : items) {
        if (item.isFolder()) {
            folderMemberCounts_.insert(item.id, 0);
            if (item.isCollapsed) collapsedFolders.insert(item.id);
        }
    }
    // Indexed by the value of RowVariant, so the order here must match the enum's.
    const double heights[] = {rowHeight(RowVariant::folder, scale), rowHeight(RowVariant::attachedAudio, scale),
                              rowHeight(RowVariant::clip, scale)};
    slots_.clear();
    slots_.reserve(std::size_t(items.size()));
    double y = 0;
    for (int i = 0; i < items.size(); ++i) {
        const PlaylistItem& item = items[i];
        // Counted before the collapsed check below, so a collapsed folder still knows how many
        // members it has.
        if (!item.isFolder() && item.groupID) {
            auto count = folderMemberCounts_.find(*item.groupID);
            if (count != folderMemberCounts_.end()) ++count.value();
        }
        if (item.groupID && collapsedFolders.contains(*item.groupID)) continue;
        // Rounded up to keep each row on whole pixels: at 28.6 a row takes 29 and the third starts
        // at 58. The conversions to int when placing rows then lose nothing.
        const double height = std::ceil(heights[int(rowVariant(item))]);
        // The slot keeps the playlist index, not its own position. With a collapsed folder at 0,
        // its members at 1 and 2 and a clip at 3, the slots hold 0 and 3.
        slots_.push_back({i, y, height});
        y += height;
    }
    // Resizing the canvas can move the scroll bar, which calls realizeVisibleRows at once, so
    // slots_ must be complete by this point.
    canvas_->resize(viewport()->width(), int(std::ceil(y)));
    realizeVisibleRows();
}

void PlaylistList::realizeVisibleRows() {
    const QList<PlaylistItem>& items = controller_.services().playlist.items();
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    // Finds the first slot whose lower edge is below the top of the view. With rows 30 high, a
    // scroll of 75 and a viewport of 100, that is the row at 60; the loop ends after the one at
    // 150, as the next starts at 180, past 175.
    const auto first = std::lower_bound(slots_.begin(), slots_.end(), top,
                                        [](const Slot& slot, double y) { return slot.y + slot.height <= y; });
    QHash<QUuid, PlaylistItemView*> stillBuilt;
    for (auto slot = first; slot != slots_.end() && slot->y < bottom; ++slot) {
        // The slots hold indices into the list as it was last laid out, so a change that adds,
        // removes or moves rows has to go through relayoutRows first.
        const PlaylistItem& item = items[slot->index];
        const auto memberCount = folderMemberCounts_.value(item.id, 0);
        RowInputs inputs = controller_.rowInputs(slot->index, item, memberCount);
        // Looked up by ID, so a row that moved keeps its widget with its hover state and open name
        // field. take also removes it from built_, which leaves there just the rows to discard.
        PlaylistItemView* row = built_.take(item.id);
        if (row) {
            row->setRow(std::move(inputs), makeCallbacks(slot->index, item));
        } else {
            row = new PlaylistItemView(std::move(inputs), makeCallbacks(slot->index, item), builtScale_, canvas_,
                                       canvas_);
        }
        row->setGeometry(0, int(slot->y), canvas_->width(), int(slot->height));
        applyDragDimming(*row, slot->index);
        row->show();
        stillBuilt.insert(item.id, row);
    }
    // Rows that left the visible area, or the playlist, go; later, as one may be running
    // the callback that led here.
    for (PlaylistItemView* row : std::as_const(built_)) {
        row->hide();
        row->deleteLater();
    }
    built_ = std::move(stillBuilt);
    reportRowPositions();
}

void PlaylistList::refreshRows() {
    const QList<PlaylistItem>& items = controller_.services().playlist.items();
    for (PlaylistItemView* row : std::as_const(built_)) {
        const int index = row->inputs().rowIndex;
        // The list may have changed since this widget was built. If another item now stands at its
        // index, the row is left alone rather than shown with the wrong data.
        if (index < 0 || index >= items.size() || items[index].id != row->inputs().item.id) continue;
        const PlaylistItem& item = items[index];
        row->setRow(controller_.rowInputs(index, item, folderMemberCounts_.value(item.id, 0)),
                    makeCallbacks(index, item));
        applyDragDimming(*row, index);
    }
}

// Dims a row that is the single drag source or one of several. The effect is created once and kept
// while the drag lasts; setting null makes Qt delete it.
void PlaylistList::applyDragDimming(PlaylistItemView& row, int index) const {
    const PlaylistViewState& state = controller_.services().state;
    const auto& sources = state.dragSourceIndices();
    const bool dragged =
        state.dragSourceIndex() == index || std::find(sources.begin(), sources.end(), index) != sources.end();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    if (dragged && !effect) {
        effect = new QGraphicsOpacityEffect(&row);
        effect->setOpacity(kDraggedOpacity);
        row.setGraphicsEffect(effect);
    } else if (!dragged && effect) {
        row.setGraphicsEffect(nullptr);
    }
}

// Callbacks that carry the index fit only the current order of rows, which is why every realize
// and refresh hands out new ones. Those that carry the ID still reach the right item after a move.
RowCallbacks PlaylistList::makeCallbacks(int index, const PlaylistItem& item) {
    PlaylistListController* controller = &controller_;
    const QUuid id = item.id;
    RowCallbacks callbacks;
    callbacks.onRenameCommit = [controller, index](const QString& name) {
        controller->commitInlineRename(index, name);
    };
    callbacks.onRenameCancel = [controller, id] { controller->cancelInlineRename(id); };
    callbacks.onToggleCollapse = [controller, id] { controller->toggleCollapse(id); };
    callbacks.onSelect = [controller, index](Qt::KeyboardModifiers modifiers) {
        controller->handleClick(index, modifiers);
    };
    callbacks.onUpdate = [controller, index](const PlaylistItem& edited) {
        controller->handleItemUpdate(edited, index);
    };
    callbacks.onRemove = [controller, index] { controller->handleRemove(index); };
    callbacks.onDoubleClick = [controller, index] { controller->handleDoubleClick(index); };
    // Adds the row's index to a drag handler. An unset handler gives an empty function, not a
    // wrapper around nothing, so the row's own check skips it instead of the call throwing.
    const auto forward = [index](const std::function<void(int, const RowDragValue&)>& handler) {
        return handler ? std::function<void(const RowDragValue&)>(
                             [handler, index](const RowDragValue& value) { handler(index, value); })
                       : std::function<void(const RowDragValue&)>();
    };
    callbacks.onDragChanged = forward(dragHandlers_.handleChanged);
    callbacks.onDragEnded = forward(dragHandlers_.handleEnded);
    // Folders get no body drag and move by their handle alone. Only they take file drops, bound to
    // the folder's ID.
    if (!item.isFolder()) {
        callbacks.onBodyDragChanged = forward(dragHandlers_.bodyChanged);
        callbacks.onBodyDragEnded = forward(dragHandlers_.bodyEnded);
    }
    if (item.isFolder() && folderDrop_) {
        callbacks.onDropFiles = [drop = folderDrop_, id](const QMimeData& data) { return drop(data, id); };
    }
    return callbacks;
}

// Hands over the built rows only, after each realize, so the reported positions follow scrolling
// and layout.
void PlaylistList::reportRowPositions() {
    std::vector<std::pair<int, const QWidget*>> rows;
    rows.reserve(std::size_t(built_.size()));
    for (const PlaylistItemView* row : std::as_const(built_)) rows.emplace_back(row->inputs().rowIndex, row);
    controller_.services().state.setRowMidYs(reportRowMidYs(*canvas_, rows));
}

// Null also for a row that exists but is scrolled out of view, as it has no widget.
PlaylistItemView* PlaylistList::rowView(int index) const {
    for (PlaylistItemView* row : built_) {
        if (row->inputs().rowIndex == index) return row;
    }
    return nullptr;
}

std::vector<PlaylistItemView*> PlaylistList::rowViews() const {
    // A hash has no fixed order, so the rows are sorted into playlist order.
    std::vector<PlaylistItemView*> rows(built_.begin(), built_.end());
    std::sort(rows.begin(), rows.end(), [](const PlaylistItemView* a, const PlaylistItemView* b) {
        return a->inputs().rowIndex < b->inputs().rowIndex;
    });
    return rows;
}

QRectF PlaylistList::rowRect(int index) const {
    const auto found = std::lower_bound(slots_.begin(), slots_.end(), index,
                                        [](const Slot& slot, int row) { return slot.index < row; });
    // The search stops at the first slot not before the index. For a row inside a collapsed folder
    // that is a later row, so the mismatch gives an empty rectangle. Rows scrolled out of view
    // still have one.
    if (found == slots_.end() || found->index != index) return {};
    return QRectF(0, found->y, canvas_->width(), found->height);
}

void PlaylistList::scrollToRow(int index) {
    const QRectF place = rowRect(index);
    // The margin of half a height around the center covers the whole row: at 300 with height 30,
    // the point 315 with margin 15 spans 300 to 330. A row without a place does not scroll.
    if (!place.isEmpty()) ensureVisible(0, int(place.center().y()), 0, int(place.height() / 2));
}

bool PlaylistList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The canvas takes the new width first, because rows are placed at the canvas's width. Its
        // height depends on the rows alone and stays, but a taller viewport may need more of them
        // built.
        canvas_->resize(viewport()->width(), canvas_->height());
        realizeVisibleRows();
    }
    return QScrollArea::viewportEvent(event);
}

}  // namespace orvelo
