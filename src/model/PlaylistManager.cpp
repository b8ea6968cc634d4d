// The playlist's state, its reading, the selection and navigation rules, and the edits
// that replace one row or every row.

#include "model/PlaylistManager.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace orvelo {

// Holds the rows together with three indices into them: the current row, the selection's anchor
// and the selected set. The setters emit their signal after the new value is stored, so a directly
// connected slot reads the new state. Navigation and selection methods work out a target from the
// rows and then go through those setters. Indices are not adjusted when rows are replaced, which
// is why readers check namesRow before using one. Edits with an undo label pass through
// performUndoable, while an empty label applies them directly.
PlaylistManager::PlaylistManager(QObject* parent) : QObject(parent) {}

// Emits even when the new rows equal the old ones, and leaves the three indices alone: a caller
// that shifts rows has to set them again.
void PlaylistManager::setItems(QList<PlaylistItem> items) {
    items_ = std::move(items);
    emit itemsChanged();
}

void PlaylistManager::changeRowsInPlace(const QList<std::pair<int, QUuid>>& rows,
                                        const std::function<bool(PlaylistItem& row)>& change) {
    bool changed = false;
    for (const auto& [hint, id] : rows) {
        // The index is only a hint taken earlier. If the rows have moved since, the id no longer
        // matches and a linear search finds the row; an id that is gone is skipped.
        const std::optional<int> index =
            namesRow(hint) && items_.at(hint).id == id ? std::optional<int>(hint) : indexOfId(id);
        if (index && change(items_[*index])) changed = true;
    }
    if (!changed) return;
    // The flag is up only while the signal is being delivered, so a slot has to read it during a
    // direct call; a queued one would find it false again.
    rowsKeepTheirPlaces_ = true;
    emit itemsChanged();
    rowsKeepTheirPlaces_ = false;
}

void PlaylistManager::setCurrentIndex(int index) {
    if (currentIndex_ == index) return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

void PlaylistManager::setSelectedIndex(int index) {
    if (selectedIndex_ == index) return;
    selectedIndex_ = index;
    emit selectedIndexChanged();
}

void PlaylistManager::setSelectedIndices(IndexSet indices) {
    if (selectedIndices_ == indices) return;
    selectedIndices_ = std::move(indices);
    emit selectedIndicesChanged();
}

void PlaylistManager::setReordering(bool reordering) {
    if (isReordering_ == reordering) return;
    isReordering_ = reordering;
    emit isReorderingChanged();
}

std::optional<PlaylistItem> PlaylistManager::currentItem() const {
    if (!namesRow(currentIndex_)) return std::nullopt;
    return items_[currentIndex_];
}

std::optional<PlaylistItem> PlaylistManager::selectedItem() const {
    if (!namesRow(selectedIndex_)) return std::nullopt;
    return items_[selectedIndex_];
}

QList<PlaylistItem> PlaylistManager::selectedItems() const {
    QList<PlaylistItem> rows;
    // The set iterates in ascending order, so the rows come out in playlist order however they
    // were picked.
    for (const int index : selectedIndices_) {
        if (namesRow(index)) rows.append(items_[index]);
    }
    return rows;
}

std::optional<int> PlaylistManager::indexOfId(const QUuid& id) const {
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id) return i;
    }
    return std::nullopt;
}

bool PlaylistManager::isPlayable(int index) const {
    return namesRow(index) && !items_[index].isFolder() && !items_[index].isAttachedAudio();
}

std::optional<int> PlaylistManager::nextClipIndex(int after) const {
    // Any negative index starts the search at row 0, so with no current row "next" is the first
    // playable one.
    for (int i = after < 0 ? 0 : after + 1; i < items_.size(); ++i) {
        if (isPlayable(i)) return i;
    }
    return std::nullopt;
}

std::optional<int> PlaylistManager::previousClipIndex(int before) const {
    if (before <= 0 || items_.isEmpty()) return std::nullopt;
    // The start is capped to the last row: with 5 rows and before = 9 the search begins at 4.
    for (int i = std::min<int>(before, items_.size()) - 1; i >= 0; --i) {
        if (isPlayable(i)) return i;
    }
    return std::nullopt;
}

std::optional<int> PlaylistManager::firstClipIndex(int index) const {
    if (!namesRow(index)) return std::nullopt;
    const auto& group = items_[index].groupID;
    // A row outside any folder goes back to the first playable row of the whole playlist, whereas
    // a folder member stays within its folder.
    if (!group) return nextClipIndex(-1);
    for (const int member : memberIndices(*group)) {
        if (isPlayable(member)) return member;
    }
    return std::nullopt;
}

std::optional<int> PlaylistManager::followTargetIndex(int after) const {
    if (!namesRow(after)) return std::nullopt;
    const PlaylistItem& row = items_[after];
    // Looping wins over both autoplay flags, and autoplayFirst is tested before autoplayNext.
    if (row.isLooping || row.isFolder()) return std::nullopt;
    if (row.autoplayFirst) return firstClipIndex(after);
    if (row.autoplayNext) return nextClipIndex(after);
    return std::nullopt;
}

std::optional<int> PlaylistManager::attachedAudioIndex(int stillIndex) const {
    // The check below 0 matters: for -1 the row after it would be row 0, which can exist, and
    // items_[-1] would then be read.
    if (stillIndex < 0 || !namesRow(stillIndex + 1)) return std::nullopt;
    if (!items_[stillIndex].isStillItem() || !items_[stillIndex + 1].isAttachedAudio()) return std::nullopt;
    return stillIndex + 1;
}

std::optional<int> PlaylistManager::attachParentIndex(int audioIndex) const {
    if (audioIndex <= 0 || !namesRow(audioIndex)) return std::nullopt;
    if (!items_[audioIndex].isAttachedAudio() || !items_[audioIndex - 1].isStillItem()) return std::nullopt;
    return audioIndex - 1;
}

void PlaylistManager::selectItem(int index) {
    if (!namesRow(index)) return;
    setSelectedIndex(index);
    setSelectedIndices({index});
}

void PlaylistManager::toggleSelection(int index) {
    if (!namesRow(index)) return;
    IndexSet selection = selectedIndices_;
    if (selection.erase(index) == 0) {
        selection.insert(index);
        setSelectedIndices(std::move(selection));
        setSelectedIndex(index);
        return;
    }
    // With nothing left selected the anchor stays on the row just taken out.
    const bool anchorLeaves = selectedIndex_ == index;
    // With {2, 4, 6} selected and the anchor on 4, toggling 4 leaves {2, 6} and moves the anchor
    // to 2, the lowest row left.
    setSelectedIndices(std::move(selection));
    if (anchorLeaves && !selectedIndices_.empty()) setSelectedIndex(*selectedIndices_.begin());
}

void PlaylistManager::extendSelection(int index) {
    if (!namesRow(index)) return;
    // A Shift-click with no anchored row selects the clicked row alone and anchors it, so
    // the next Shift-click extends from there.
    if (!namesRow(selectedIndex_)) {
        selectItem(index);
        return;
    }
    IndexSet range;
    // The range replaces the old selection and the anchor stays put, so with anchor 5 a click on 2
    // selects 2 to 5 and a following click on 7 selects 5 to 7.
    for (int i = std::min(selectedIndex_, index); i <= std::max(selectedIndex_, index); ++i) range.insert(i);
    setSelectedIndices(std::move(range));
}

void PlaylistManager::selectAll() {
    if (items_.isEmpty()) return;
    IndexSet all;
    for (int i = 0; i < items_.size(); ++i) all.insert(i);
    setSelectedIndices(std::move(all));
    if (!namesRow(selectedIndex_)) setSelectedIndex(0);
}

void PlaylistManager::activateItem(int index) {
    if (!namesRow(index) || items_[index].isFolder()) return;
    setCurrentIndex(index);
    setSelectedIndex(index);
    setSelectedIndices({index});
}

bool PlaylistManager::goToNextItem() {
    const auto next = nextClipIndex(currentIndex_);
    if (!next) return false;
    activateItem(*next);
    return true;
}

bool PlaylistManager::goToPreviousItem() {
    const auto previous = previousClipIndex(currentIndex_);
    if (!previous) return false;
    activateItem(*previous);
    return true;
}

void PlaylistManager::updateItem(const PlaylistItem& item, const QString& undoLabel) {
    if (QThread::currentThread() != thread()) {
        // Dropped with the object if it is gone before the main loop gets there.
        QMetaObject::invokeMethod(
            this, [this, item, undoLabel] { updateItem(item, undoLabel); }, Qt::QueuedConnection);
        return;
    }
    // Looked up only once on the object's own thread, since rows may have moved while the call was
    // queued; an update for a removed row is dropped.
    const auto index = indexOfId(item.id);
    if (!index) return;
    const auto replaceRow = [this, &item, row = *index] {
        items_[row] = item;
        emit itemsChanged();
    };
    if (undoLabel.isEmpty()) {
        replaceRow();
    } else {
        performUndoable(undoLabel, replaceRow);
    }
}

void PlaylistManager::clear() {
    const auto empty = [this] {
        setItems({});
        setCurrentIndex(-1);
        setSelectedIndex(-1);
        setSelectedIndices({});
    };
    // An empty playlist still has its indices reset, but no undo step is spent on it.
    if (items_.isEmpty()) {
        empty();
    } else {
        performUndoable(QStringLiteral("Clear Playlist"), empty);
    }
}

}  // namespace orvelo
