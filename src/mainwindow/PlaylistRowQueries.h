#pragma once

// Questions the transport asks about playlist rows beyond the playlist's own: the audio
// file that plays under a still, and a row's number among the clip rows.

#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvelo {

struct PlaylistItem;
class PlaylistManager;

// The file of the attached-audio row under a still row; none for any other row.
std::optional<QUrl> linkedAudioURL(const PlaylistManager& playlist, const PlaylistItem& row);
// The same file as the path the engine takes.
std::optional<QString> linkedAudioPath(const PlaylistManager& playlist, const PlaylistItem& row);

// The 1-based number of a row counted over clip rows (folders not counted); none for a
// folder row or an index that names no row.
std::optional<int> clipOnlyIndex(const PlaylistManager& playlist, int rawIndex);
// The index of the row with that clip number; none below 1 or above the clip count.
std::optional<int> rawIndex(const PlaylistManager& playlist, std::int64_t clipOnly);
// How many rows are not folders.
int clipCount(const PlaylistManager& playlist);

}  // namespace orvelo
