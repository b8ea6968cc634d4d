#pragma once

// The playlist of the main window: the ordered rows of the show, the row current in the
// player, the selection, and every edit of the rows, each recorded as one undo step.
// Lives on the main thread; only updateItem may be called from another thread.

#include "model/PlaylistItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace orvelo {

class PlaylistUndoStep;

class PlaylistManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool isReordering READ isReordering NOTIFY isReorderingChanged)

public:
    using IndexSet = std::set<int>;
    // The id of each linked audio row mapped to the id of the row directly above it.
    using AttachParents = QHash<QUuid, QUuid>;
    static constexpr int kUndoLevels = 6;

    explicit PlaylistManager(QObject* parent = nullptr);

    // Published state. Indices below 0 or past the last row name no row.
    const QList<PlaylistItem>& items() const { return items_; }
    int currentIndex() const { return currentIndex_; }
    int selectedIndex() const { return selectedIndex_; }  // the selection's anchor
    const IndexSet& selectedIndices() const { return selectedIndices_; }
    bool isReordering() const { return isReordering_; }

    // Written directly by the project loader, the end-of-clip advance and the mirror.
    void setItems(QList<PlaylistItem> items);
    void setCurrentIndex(int index);
    void setSelectedIndex(int index);
    void setSelectedIndices(IndexSet indices);
    // What the files brought, not an edit of the show (a new reading, a converted movie):
    // `change` is given each row named in `rows` (by index, the row's id checked, else
    // found by id) and says whether it changed it; no undo step, and one itemsChanged when
    // any did. Rows change where they stand, so that a large playlist is not copied; a
    // change keeps the row's kind, folder, folding and attachment, its place in the list.
    void changeRowsInPlace(const QList<std::pair<int, QUuid>>& rows,
                           const std::function<bool(PlaylistItem& row)>& change);
    // True while the itemsChanged of changeRowsInPlace is delivered: every row kept its
    // place, so that a view need not place tens of thousands of rows again.
    bool rowsKeepTheirPlaces() const { return rowsKeepTheirPlaces_; }

    // The window's undo stack, not owned; handed over while it is empty, it keeps
    // kUndoLevels levels.
    void setUndoStack(QUndoStack* stack);
    QUndoStack* undoStack() const { return undoStack_; }
    // Called when an undo or redo takes away the current row, and after every restore.
    std::function<void()> onUndoRemovedLoadedClip;
    std::function<void()> onUndoRestore;

    // Reading.
    bool namesRow(int index) const { return index >= 0 && index < items_.size(); }
    std::optional<PlaylistItem> currentItem() const;
    std::optional<PlaylistItem> selectedItem() const;
    QList<PlaylistItem> selectedItems() const;
    std::optional<int> indexOfId(const QUuid& id) const;
    // Folder rows and attached audio are never played on their own.
    bool isPlayable(int index) const;
    std::optional<int> nextClipIndex(int after) const;
    std::optional<int> previousClipIndex(int before) const;
    std::optional<int> firstClipIndex(int index) const;
    std::optional<int> followTargetIndex(int after) const;
    std::optional<int> attachedAudioIndex(int stillIndex) const;
    std::optional<int> attachParentIndex(int audioIndex) const;

    // Selection and the current row; no undo step.
    void selectItem(int index);
    void toggleSelection(int index);
    void extendSelection(int index);
    void selectAll();
    void activateItem(int index);
    bool goToNextItem();
    bool goToPreviousItem();

    // Replaces the row with the same id; an empty label records no undo step. From
    // another thread the call is re-posted to this object's thread.
    void updateItem(const PlaylistItem& item, const QString& undoLabel = QString());
    // Puts `replacement` (a row of its own id) where the row with `id` stands, as one undo
    // step; false, changing nothing, when no row has that id.
    bool replaceItem(const QUuid& id, const PlaylistItem& replacement, const QString& undoLabel);
    void clear();

    // Folders, attached audio, adding and removing rows.
    QList<int> memberIndices(const QUuid& folderId) const;
    bool isRowHidden(int index) const;
    void toggleFolderCollapsed(const QUuid& folderId);
    void addFolder();
    void addItems(const QList<QUrl>& urls);
    void addItems(const QList<QUrl>& urls, const QUuid& intoFolder);
    std::optional<int> addWebPage(const QString& urlString, const std::optional<QString>& name = std::nullopt,
                                  const std::optional<QUuid>& intoFolder = std::nullopt);
    // Inserts ready-made rows (duplicates) as one undo step; the current row and the
    // selection stay on their rows.
    void insertCopies(int at, const QList<PlaylistItem>& rows, const QString& undoLabel);
    void removeItem(int index);
    QList<int> removeSelectedItems();
    AttachParents snapshotAttachParents() const;
    // Without parents (rows replaced wholesale) only the position of each link is checked.
    void sanitizeAttachedLinks(const std::optional<AttachParents>& parents);
    // The same on rows not yet in a playlist (an opened document's, off the main thread);
    // true when a row changed.
    static bool sanitizeAttachedLinks(QList<PlaylistItem>& rows, const std::optional<AttachParents>& parents);

    // Reordering; the destination is an insertion point counted before the move.
    // A destination right below a collapsed folder row means past its hidden members.
    int pastCollapsedMembers(int destination) const;
    void moveItem(const IndexSet& source, int destination);
    void moveItems(const IndexSet& source, int destination);
    void moveItems(const IndexSet& source, const QUuid& intoFolder);

signals:
    void itemsChanged();
    void currentIndexChanged();
    void selectedIndexChanged();
    void selectedIndicesChanged();
    void isReorderingChanged();

private:
    friend class PlaylistUndoStep;

    // Rows and indices noted before a move, to be found again by id after it.
    struct NotedRows {
        std::optional<QUuid> current;
        std::optional<QUuid> anchor;
        QList<QUuid> selected;
    };

    void setReordering(bool reordering);
    // Runs the edit as one undo step of that name: recording the step on the undo stack
    // performs it. Without an undo stack the edit just runs.
    void performUndoable(const QString& actionName, const std::function<void()>& edit);
    void restoreForUndo(const QList<PlaylistItem>& snapshot);
    int folderInsertionPoint(const QUuid& folderId) const;
    bool isFolderId(const QUuid& id) const;
    void insertRows(int at, const QList<PlaylistItem>& rows);
    QList<int> removeIndicesReanchored(const IndexSet& indices, const QString& undoLabel);
    std::optional<QUuid> impliedGroupForBlock(int start, int count) const;
    IndexSet expandWithAttachedRows(const IndexSet& indices) const;
    NotedRows noteRows() const;
    void reresolveAfterMove(const NotedRows& noted);
    void moveRows(const IndexSet& rows, int destination);
    // The folder a moved block belongs to, given where it landed.
    using BlockGroup = std::function<std::optional<QUuid>(int start, int count)>;
    void moveBlock(const IndexSet& rows, int destination, const QString& undoName, const BlockGroup& groupAt);
    IndexSet movableRows(const IndexSet& source) const;
    std::optional<int> folderDropDestination(int folderIndex, int destination) const;

    QList<PlaylistItem> items_;
    int currentIndex_ = -1;
    int selectedIndex_ = -1;
    IndexSet selectedIndices_;
    bool isReordering_ = false;
    bool rowsKeepTheirPlaces_ = false;
    QPointer<QUndoStack> undoStack_;
};

}  // namespace orvelo
