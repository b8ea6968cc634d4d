#pragma once

// Builds playlist rows for tests without touching media: each row gets its metadata
// directly, so no probe runs. Names become display names, which the checks compare.

#include "model/PlaylistItem.h"
#include "model/PlaylistManager.h"

#include <QStringList>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvelo::test {

PlaylistItem movieRow(const QString& name, std::int64_t totalFrames = 250);
PlaylistItem stillRow(const QString& name);
PlaylistItem audioRow(const QString& name, bool linkedToPrev = false);
PlaylistItem webRow(const QString& name);
PlaylistItem folderRow(const QString& name, bool collapsed = false);
PlaylistItem inFolder(PlaylistItem row, const PlaylistItem& folder);

// Rows from short specs: "m:A" movie, "s:S" still, "a:x" audio, "a+:x" audio attached to
// the row above, "w:W" web page, "F:G" folder, "Fc:G" collapsed folder; a suffix "@G"
// makes the row a member of the folder named G listed before it.
QList<PlaylistItem> layout(std::initializer_list<const char*> specs);

// "a b c" as {"a", "b", "c"}.
QStringList words(const char* text);

// Display names top to bottom.
QStringList names(const PlaylistManager& playlist);
// The display name of each row's folder ("" outside every folder), top to bottom.
QStringList folderNames(const PlaylistManager& playlist);
// Display names of the rows whose audio is linked to the row above.
QStringList linkedNames(const PlaylistManager& playlist);

}  // namespace orvelo::test
