// Folder membership, attached audio, and adding and removing rows. Members stand in one
// run directly below their folder row; attached audio directly below its still.

#include "model/PlaylistManager.h"

#include <algorithm>

namespace orvelo {
namespace {

// Both callers return early on an empty list, so a count of 0 does not arrive here.
QString addClipsLabel(qsizetype count) { return count == 1 ? QStringLiteral("Add Clip") : QStringLiteral("Add Clips"); }

}  // namespace

// Scans the whole list rather than walking down from the folder row, so it finds members wherever
// they stand and returns them in ascending order. An unknown id or an empty folder gives an empty
// list. A row without a groupID compares unequal to every id.
QList<int> PlaylistManager::memberIndices(const QUuid& folderId) const {
    QList<int> members;
    for (int i = 0; i < items_.size(); ++i) {
        if (!items_[i].isFolder() && items_[i].groupID == folderId) members.append(i);
    }
    return members;
}

// False both for an id that names no row and for the id of a row that is not a folder.
bool PlaylistManager::isFolderId(const QUuid& id) const {
    const auto index = indexOfId(id);
    return index && items_[*index].isFolder();
}

// One past the folder's last member, or directly below an empty folder's row.
int PlaylistManager::folderInsertionPoint(const QUuid& folderId) const {
    const QList<int> members = memberIndices(folderId);
    // A folder at row 2 with members at 3 and 4 gives 5; the same folder without members gives 3.
    // In the empty case the id is looked up unchecked, so a caller must first make sure with
    // isFolderId that the folder exists.
    return (members.isEmpty() ? *indexOfId(folderId) : members.last()) + 1;
}

bool PlaylistManager::isRowHidden(int index) const {
    // A row outside any folder is not hidden, and neither is one whose groupID no longer leads to
    // a row.
    if (!namesRow(index) || !items_[index].groupID) return false;
    const auto folder = indexOfId(*items_[index].groupID);
    return folder && items_[*folder].isCollapsed;
}

// Changes the row directly instead of through performUndoable, so collapsing records no undo step
// of its own.
void PlaylistManager::toggleFolderCollapsed(const QUuid& folderId) {
    const auto index = indexOfId(folderId);
    if (!index || !items_[*index].isFolder()) return;
    items_[*index].isCollapsed = !items_[*index].isCollapsed;
    emit itemsChanged();
}

void PlaylistManager::addFolder() {
    performUndoable(QStringLiteral("Add Folder"), [this] {
        // With no folder the name carries no number; with one folder the next is "New Folder 2",
        // with two "New Folder 3".
        const auto folders =
            std::count_if(items_.cbegin(), items_.cend(), [](const auto& row) { return row.isFolder(); });
        // Counts the folders there are; it does not look for a free name.
        const QString name =
            folders == 0 ? QStringLiteral("New Folder") : QStringLiteral("New Folder %1").arg(folders + 1);
        // Appending moves no existing row, so the current index and the selection need no shift
        // here.
        items_.append(PlaylistItem::folderNamed(name));
        emit itemsChanged();
    });
}

void PlaylistManager::addItems(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    // Capturing urls by reference works because performUndoable runs the edit before it returns,
    // directly or through the step's first redo. Later redos restore stored rows and do not call
    // the edit again.
    performUndoable(addClipsLabel(urls.size()), [this, &urls] {
        for (const QUrl& url : urls) items_.append(PlaylistItem(url));
        emit itemsChanged();
    });
}

// Records no undo step itself: callers run it inside performUndoable. It needs 0 <= at <= size.
// The indices are moved only after the rows are in, so that they name rows of the new list.
void PlaylistManager::insertRows(int at, const QList<PlaylistItem>& rows) {
    for (int i = 0; i < rows.size(); ++i) items_.insert(at + i, rows[i]);
    emit itemsChanged();
    const int count = static_cast<int>(rows.size());
    // The row at the insertion point is pushed down too, hence >=. Inserting 2 rows at 3 turns
    // current row 3 into 5 and leaves row 2 alone. An index of -1 lies below any valid insertion
    // point and stays -1.
    if (currentIndex_ >= at) setCurrentIndex(currentIndex_ + count);
    if (selectedIndex_ >= at) setSelectedIndex(selectedIndex_ + count);
    // Built as a new set, because changing selectedIndices_ inside the loop would disturb the
    // iteration.
    IndexSet shifted;
    for (const int index : selectedIndices_) shifted.insert(index >= at ? index + count : index);
    setSelectedIndices(std::move(shifted));
}

void PlaylistManager::insertCopies(int at, const QList<PlaylistItem>& rows, const QString& undoLabel) {
    // An insertion point equal to the size appends. Refusing here, before performUndoable, keeps
    // an empty step off the undo stack.
    if (rows.isEmpty() || at < 0 || at > items_.size()) return;
    performUndoable(undoLabel, [this, at, &rows] { insertRows(at, rows); });
}

void PlaylistManager::addItems(const QList<QUrl>& urls, const QUuid& intoFolder) {
    // An id that is not a folder's adds nothing at all, unlike addWebPage, which then puts its row
    // at the end.
    if (urls.isEmpty() || !isFolderId(intoFolder)) return;
    performUndoable(addClipsLabel(urls.size()), [this, &urls, &intoFolder] {
        QList<PlaylistItem> rows;
        for (const QUrl& url : urls) {
            PlaylistItem row(url);
            row.groupID = intoFolder;
            rows.append(std::move(row));
        }
        // The new rows continue the folder's run in the order of urls; anywhere else they would be
        // separated from the other members.
        insertRows(folderInsertionPoint(intoFolder), rows);
    });
}

std::optional<int> PlaylistManager::addWebPage(const QString& urlString, const std::optional<QString>& name,
                                               const std::optional<QUuid>& intoFolder) {
    if (urlString.isEmpty()) return std::nullopt;

    // The one id goes both into the URL the row is built with and into the row itself, so the two
    // agree.
    const QUuid id = QUuid::createUuid();
    PlaylistItem row(PlaylistItem::webRowURL(id), PlaylistItem::makeWebFileInfo());
    row.id = id;
    row.kind = PlaylistItemKind::web;
    row.webURLString = urlString;
    // A missing name and one of nothing but white space are treated alike: the row is then named
    // by webHost.
    const QString trimmedName = name ? name->trimmed() : QString();
    row.displayName = trimmedName.isEmpty() ? PlaylistItem::webHost(urlString) : trimmedName;
    row.isLooping = true;

    int added = -1;
    performUndoable(QStringLiteral("Add Web Page"), [&] {
        if (intoFolder && isFolderId(*intoFolder)) {
            row.groupID = *intoFolder;
            // Taken before the insertion; asked afterwards, the folder's end would already lie one
            // row further down.
            added = folderInsertionPoint(*intoFolder);
            insertRows(added, {row});
            return;
        }
        items_.append(row);
        emit itemsChanged();
        added = static_cast<int>(items_.size()) - 1;
    });
    return added;
}

bool PlaylistManager::replaceItem(const QUuid& id, const PlaylistItem& replacement, const QString& undoLabel) {
    const auto index = indexOfId(id);
    if (!index) return false;
    // The index may be captured because the edit runs at once, before any row can move. Passing
    // nullopt to the sanitizer turns off its comparison of parent ids, since the replacement may
    // carry a different id.
    performUndoable(undoLabel, [this, at = *index, &replacement] {
        items_[at] = replacement;
        emit itemsChanged();
        // Audio under a replaced still stays attached while the new row is a still too.
        sanitizeAttachedLinks(std::nullopt);
    });
    return true;
}

void PlaylistManager::removeItem(int index) {
    if (!namesRow(index)) return;
    if (items_[index].isFolder()) {
        // A folder goes together with its members in one undo step; otherwise their groupID would
        // name a folder that is gone.
        IndexSet folderAndMembers{index};
        for (const int member : memberIndices(items_[index].id)) folderAndMembers.insert(member);
        removeIndicesReanchored(folderAndMembers, QStringLiteral("Delete Folder"));
        return;
    }
    performUndoable(QStringLiteral("Delete Clip"), [this, index] {
        // Parents are found by position, so they must be noted before the removal, after which
        // another still may stand directly above an audio row.
        const AttachParents parents = snapshotAttachParents();
        // The audio of a removed still stays, in its folder, as a plain audio row.
        if (const auto audio = attachedAudioIndex(index)) items_[*audio].audioLinkedToPrev = false;
        const int formerCurrent = currentIndex_;
        items_.removeAt(index);
        emit itemsChanged();
        sanitizeAttachedLinks(parents);

        // Removing row 2 while row 5 is current makes the current index 4; removing a row below
        // the current one leaves it as it is.
        if (index == formerCurrent) {
            setCurrentIndex(-1);  // unloading the player is the caller's task
        } else if (index < currentIndex_) {
            setCurrentIndex(currentIndex_ - 1);
        }

        // Selected rows 1, 3 and 5 become 1 and 4 when row 3 is removed.
        IndexSet survivors;
        for (const int selected : selectedIndices_) {
            if (selected != index) survivors.insert(selected > index ? selected - 1 : selected);
        }
        if (items_.isEmpty()) {
            setSelectedIndices({});
            setSelectedIndex(-1);
        } else if (survivors.empty()) {
            // The row that moved into the removed row's place, or the new last row.
            const int replacement = std::min(static_cast<int>(items_.size()) - 1, index);
            // Removing row 4, the last of five, leaves four rows and selects min(3, 4) = 3.
            setSelectedIndex(replacement);
            setSelectedIndices({replacement});
        } else {
            if (!survivors.contains(selectedIndex_)) setSelectedIndex(*survivors.begin());
            setSelectedIndices(std::move(survivors));
        }
    });
}

// Returns the removed rows by their indices from before the removal. A selected folder brings its
// members along, and the set keeps a member that is selected as well from counting twice.
QList<int> PlaylistManager::removeSelectedItems() {
    IndexSet doomed;
    for (const int index : selectedIndices_) {
        if (!namesRow(index)) continue;
        doomed.insert(index);
        if (items_[index].isFolder()) {
            for (const int member : memberIndices(items_[index].id)) doomed.insert(member);
        }
    }
    if (doomed.empty()) return {};
    return removeIndicesReanchored(doomed,
                                   doomed.size() == 1 ? QStringLiteral("Delete Clip") : QStringLiteral("Delete Clips"));
}

// Relies on IndexSet iterating in ascending order: removed.first() is then the topmost row and the
// reverse loop works from the bottom up.
QList<int> PlaylistManager::removeIndicesReanchored(const IndexSet& indices, const QString& undoLabel) {
    QList<int> removed;
    for (const int index : indices) {
        if (namesRow(index)) removed.append(index);
    }
    if (removed.isEmpty()) return {};
    performUndoable(undoLabel, [this, &indices, &removed] {
        const AttachParents parents = snapshotAttachParents();
        for (const int index : removed) {
            const auto audio = attachedAudioIndex(index);
            // Audio that stays behind loses its link, or it could pass to another still that moves
            // up above it. Audio being removed as well needs no change.
            if (audio && !indices.contains(*audio)) items_[*audio].audioLinkedToPrev = false;
        }
        const auto formerCurrent = currentItem();
        // From the bottom up, so the indices still to come stay valid. Removing rows 2 and 4 from
        // the top down would take out the former row 5 in place of row 4.
        for (auto index = removed.crbegin(); index != removed.crend(); ++index) items_.removeAt(*index);
        emit itemsChanged();
        sanitizeAttachedLinks(parents);

        // Looked up by id, which spares counting the removed rows above it; -1 when there was no
        // current row or it was removed.
        setCurrentIndex(formerCurrent ? indexOfId(formerCurrent->id).value_or(-1) : -1);
        if (items_.isEmpty()) {
            setSelectedIndices({});
            setSelectedIndex(-1);
        } else {
            // The selection moves to the row now standing where the first removed row stood.
            const int replacement = std::min(static_cast<int>(items_.size()) - 1, removed.first());
            setSelectedIndex(replacement);
            setSelectedIndices({replacement});
        }
    });
    return removed;
}

// Maps each linked audio row's id to the id of the row above it, whether or not that is a still;
// the sanitizer tests that. Row 0 has nothing above it, so the loop starts at 1.
PlaylistManager::AttachParents PlaylistManager::snapshotAttachParents() const {
    AttachParents parents;
    for (int i = 1; i < items_.size(); ++i) {
        if (items_[i].isAudioItem() && items_[i].audioLinkedToPrev) parents.insert(items_[i].id, items_[i - 1].id);
    }
    return parents;
}

void PlaylistManager::sanitizeAttachedLinks(const std::optional<AttachParents>& parents) {
    if (sanitizeAttachedLinks(items_, parents)) emit itemsChanged();
}

// Keeps a link only for an audio row directly below a still and, when parents are given, below the
// same still as in the snapshot. An audio row the snapshot does not know loses its link too.
bool PlaylistManager::sanitizeAttachedLinks(QList<PlaylistItem>& rows, const std::optional<AttachParents>& parents) {
    bool changed = false;
    // Read through a constant view: a list shared with an undo step is copied only when a
    // link really changes.
    const QList<PlaylistItem>& reading = rows;
    for (int i = 0; i < reading.size(); ++i) {
        const PlaylistItem& row = reading[i];
        if (!row.audioLinkedToPrev) continue;
        const bool underStill = row.isAudioItem() && i > 0 && reading[i - 1].isStillItem();
        // Called only after underStill holds, which ensures that a row i - 1 exists.
        const auto sameParent = [&] {
            return !parents || (parents->contains(row.id) && parents->value(row.id) == reading[i - 1].id);
        };
        if (underStill && sameParent()) {
            // Attached audio follows its still into and out of folders.
            if (row.groupID != reading[i - 1].groupID) {
                rows[i].groupID = reading[i - 1].groupID;
                changed = true;
            }
        } else {
            rows[i].audioLinkedToPrev = false;
            changed = true;
        }
    }
    return changed;
}

}  // namespace orvelo
