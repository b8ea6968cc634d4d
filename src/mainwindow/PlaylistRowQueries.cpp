/*
 * Answers questions about playlist rows by reading the playlist afresh at each call. It links a
 * still to its attached audio, and converts between raw row indexes, which count from 0 and
 * include folders, and clip numbers, which count from 1 and skip them.
 */
#include "mainwindow/PlaylistRowQueries.h"

#include "model/PlaylistManager.h"

#include <algorithm>

namespace orvelo {

std::optional<QUrl> linkedAudioURL(const PlaylistManager& playlist, const PlaylistItem& row) {
    if (!row.isStillItem()) return std::nullopt;
    const std::optional<int> still = playlist.indexOfId(row.id);
    if (!still) return std::nullopt;
    const std::optional<int> audio = playlist.attachedAudioIndex(*still);
    if (!audio) return std::nullopt;
    return playlist.items()[*audio].url;
}

std::optional<QString> linkedAudioPath(const PlaylistManager& playlist, const PlaylistItem& row) {
    const std::optional<QUrl> audio = linkedAudioURL(playlist, row);
    if (!audio) return std::nullopt;
    return audio->path(QUrl::FullyDecoded);
}

// For the rows folder, clip, folder, clip, raw index 3 gives clip number 2; a folder or an index
// outside the list gives nothing.
std::optional<int> clipOnlyIndex(const PlaylistManager& playlist, int rawIndex) {
    if (!playlist.namesRow(rawIndex) || playlist.items()[rawIndex].isFolder()) return std::nullopt;
    int number = 0;
    for (int row = 0; row <= rawIndex; ++row)
        if (!playlist.items()[row].isFolder()) ++number;
    return number;
}

// The reverse walk: in that same list, 2 gives row 3. Zero, negative numbers and numbers beyond
// the last clip match no row.
std::optional<int> rawIndex(const PlaylistManager& playlist, std::int64_t clipOnly) {
    std::int64_t number = 0;
    for (int row = 0; row < playlist.items().size(); ++row) {
        if (playlist.items()[row].isFolder()) continue;
        if (++number == clipOnly) return row;
    }
    return std::nullopt;
}

int clipCount(const PlaylistManager& playlist) {
    return static_cast<int>(std::count_if(playlist.items().begin(), playlist.items().end(),
                                          [](const PlaylistItem& row) { return !row.isFolder(); }));
}

}  // namespace orvelo
