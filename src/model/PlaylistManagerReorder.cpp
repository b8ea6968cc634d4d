// Reordering by drag and drop. A still moves with its attached audio, a folder moves as
// one block with its members, and the drop position decides the moved rows' folder.
// The current row, the anchor and the selection follow their rows by id.

#include "model/PlaylistManager.h"

#include "log/Log.h"

#include <QStringList>

#include <algorithm>

namespace orvelo {
namespace {

constexpr std::string_view kReorderTag = "PLAYLIST-REORDER";

QString joinedIndices(const PlaylistManager::IndexSet& indices) {
    QStringList texts;
    for (const int index : indices) texts.append(QString::number(index));
    return texts.join(u',');
}

void logReorder(const QString& message) { log::line(kReorderTag, message.toStdString()); }

// A row's name as a reorder line carries it.
QString loggedName(const QString& name) { return QString::fromStdString(log::outsideText(name.toStdString())); }

}  // namespace

std::optional<QUuid> PlaylistManager::impliedGroupForBlock(int start, int count) const {
    if (start <= 0 || start >= items_.size()) return std::nullopt;
    const PlaylistItem& above = items_[start - 1];
    // Directly below an expanded folder row the block joins that folder.
    if (above.isFolder()) return above.isCollapsed ? std::nullopt : std::optional<QUuid>(above.id);
    if (!above.groupID || start + count >= items_.size()) return std::nullopt;
    // Between two members of one folder the block joins it; anywhere else it is outside.
    if (items_[start + count].groupID == above.groupID) return above.groupID;
    return std::nullopt;
}

PlaylistManager::IndexSet PlaylistManager::expandWithAttachedRows(const IndexSet& indices) const {
    IndexSet expanded = indices;
    for (const int index : indices) {
        if (const auto audio = attachedAudioIndex(index)) expanded.insert(*audio);
    }
    return expanded;
}

PlaylistManager::NotedRows PlaylistManager::noteRows() const {
    NotedRows noted;
    if (const auto current = currentItem()) noted.current = current->id;
    if (const auto anchor = selectedItem()) noted.anchor = anchor->id;
    for (const PlaylistItem& row : selectedItems()) noted.selected.append(row.id);
    return noted;
}

void PlaylistManager::reresolveAfterMove(const NotedRows& noted) {
    if (noted.current) {
        if (const auto index = indexOfId(*noted.current)) setCurrentIndex(*index);
    }
    if (noted.anchor) {
        if (const auto index = indexOfId(*noted.anchor)) setSelectedIndex(*index);
    }
    IndexSet selection;
    for (const QUuid& id : noted.selected) {
        if (const auto index = indexOfId(id)) selection.insert(*index);
    }
    setSelectedIndices(std::move(selection));
}

void PlaylistManager::moveRows(const IndexSet& rows, int destination) {
    destination = std::clamp(destination, 0, static_cast<int>(items_.size()));
    QList<PlaylistItem> moved;
    QList<PlaylistItem> kept;
    int insertAt = destination;
    for (int i = 0; i < items_.size(); ++i) {
        if (rows.contains(i)) {
            moved.append(items_[i]);
            if (i < destination) --insertAt;
        } else {
            kept.append(items_[i]);
        }
    }
    for (int i = 0; i < moved.size(); ++i) kept.insert(insertAt + i, moved[i]);
    setItems(std::move(kept));
}

// Where a folder dropped at the destination lands, or nothing when the drop leaves the
// list as it is. A drop inside another folder's run is pushed below that run, so runs
// stay whole: the row at the destination is what the dropped folder would split off.
std::optional<int> PlaylistManager::folderDropDestination(int folderIndex, int destination) const {
    const int blockEnd = folderInsertionPoint(items_[folderIndex].id);
    const auto isNoOp = [&](int d) { return folderIndex < d && d <= blockEnd; };
    if (isNoOp(destination)) return std::nullopt;
    const int count = static_cast<int>(items_.size());
    while (destination < count) {
        const auto group = impliedGroupForBlock(destination, 0);
        if (!group) break;
        const QList<int> members = memberIndices(*group);
        if (members.isEmpty()) break;
        // Only ever forward: a run that is not contiguous must not send the drop back up.
        if (members.last() + 1 <= destination) break;
        destination = members.last() + 1;
    }
    if (isNoOp(destination)) return std::nullopt;
    return destination;
}

int PlaylistManager::pastCollapsedMembers(int destination) const {
    if (destination <= 0 || destination > items_.size()) return destination;
    const PlaylistItem& above = items_[destination - 1];
    // Landing between the folder row and its hidden members would put the rows inside the
    // folder's run without joining it, and the membership would shift on the next load.
    if (!above.isFolder() || !above.isCollapsed) return destination;
    return folderInsertionPoint(above.id);
}

void PlaylistManager::moveItem(const IndexSet& source, int destination) {
    logReorder(QStringLiteral("Starting reorder from %1 to %2").arg(joinedIndices(source)).arg(destination));
    if (source.empty() || !namesRow(*source.begin())) return;
    destination = pastCollapsedMembers(std::clamp(destination, 0, static_cast<int>(items_.size())));
    const int first = *source.begin();
    const QUuid movedId = items_[first].id;

    IndexSet block;
    if (items_[first].isFolder()) {
        const auto landing = folderDropDestination(first, destination);
        if (!landing) return;
        destination = *landing;
        for (int i = first; i < folderInsertionPoint(movedId); ++i) block.insert(i);
    } else if (const auto audio = attachedAudioIndex(first)) {
        if (first < destination && destination <= *audio + 1) return;
        block = {first, *audio};
    } else {
        for (const int index : source) {
            if (namesRow(index)) block.insert(index);
        }
    }

    performUndoable(QStringLiteral("Reorder Playlist"), [&] {
        setReordering(true);
        const AttachParents parents = snapshotAttachParents();
        const NotedRows noted = noteRows();
        const auto current = currentItem();
        logReorder(QStringLiteral("Currently playing: %1 at index %2")
                       .arg(current ? loggedName(current->filename) : QStringLiteral("nil"))
                       .arg(currentIndex_));

        moveRows(block, destination);
        const int landed = *indexOfId(movedId);
        PlaylistItem& moved = items_[landed];
        // Folders never nest. An attached audio row takes its still's folder when links are
        // checked; a folder's members keep theirs.
        moved.groupID = moved.isFolder() ? std::nullopt : impliedGroupForBlock(landed, static_cast<int>(block.size()));
        emit itemsChanged();
        sanitizeAttachedLinks(parents);
        reresolveAfterMove(noted);
        setReordering(false);
    });
}

PlaylistManager::IndexSet PlaylistManager::movableRows(const IndexSet& source) const {
    IndexSet rows;
    for (const int index : source) {
        if (namesRow(index) && !items_[index].isFolder()) rows.insert(index);
    }
    return rows;
}

void PlaylistManager::moveBlock(const IndexSet& rows, int destination, const QString& undoName,
                                const BlockGroup& groupAt) {
    performUndoable(undoName, [&] {
        setReordering(true);
        const AttachParents parents = snapshotAttachParents();
        QList<QUuid> movedIds;
        for (const int index : rows) movedIds.append(items_[index].id);
        const NotedRows noted = noteRows();

        moveRows(rows, destination);
        const auto group = groupAt(*indexOfId(movedIds.first()), static_cast<int>(movedIds.size()));
        for (const QUuid& id : movedIds) items_[*indexOfId(id)].groupID = group;
        emit itemsChanged();
        sanitizeAttachedLinks(parents);
        reresolveAfterMove(noted);
        setReordering(false);
    });
}

void PlaylistManager::moveItems(const IndexSet& source, int destination) {
    const IndexSet rows = movableRows(source);
    if (rows.empty()) return;
    if (rows.size() == 1) {
        moveItem(rows, destination);
        return;
    }
    const IndexSet expanded = expandWithAttachedRows(rows);
    destination = pastCollapsedMembers(std::clamp(destination, 0, static_cast<int>(items_.size())));
    logReorder(QStringLiteral("Multi reorder %1 -> %2").arg(joinedIndices(expanded)).arg(destination));
    moveBlock(expanded, destination, QStringLiteral("Reorder Playlist"),
              [this](int start, int count) { return impliedGroupForBlock(start, count); });
}

void PlaylistManager::moveItems(const IndexSet& source, const QUuid& intoFolder) {
    const IndexSet expanded = expandWithAttachedRows(movableRows(source));
    if (expanded.empty() || !isFolderId(intoFolder)) return;
    const PlaylistItem& folder = items_[*indexOfId(intoFolder)];
    logReorder(
        QStringLiteral("Move %1 clip(s) into folder '%2'").arg(expanded.size()).arg(loggedName(folder.displayName)));
    moveBlock(expanded, folderInsertionPoint(intoFolder), QStringLiteral("Move to Folder"),
              [intoFolder](int, int) { return std::optional<QUuid>(intoFolder); });
}

}  // namespace orvelo
