#pragma once

// Where a path really leads, and whether it stays inside a folder: the mirror writes only
// below the folders it owns, whatever names or links a pushed project brings.

#include <QString>

#include <optional>

namespace orvelo {

// True when `path` lies strictly below `folder`, comparing the cleaned texts ("a/../b" is
// read as "b"); no file is touched.
bool isBelowFolder(const QString& path, const QString& folder);
// `isBelowFolder`, or the folder itself.
bool isAtOrBelowFolder(const QString& path, const QString& folder);

// The absolute path with every symbolic link resolved. An entry that is not there yet keeps
// its name under its folder's resolved path. Nothing when the folder does not exist, or the
// entry is a link that leads nowhere (writing there would create the file it points at).
std::optional<QString> resolvedPath(const QString& path);

}  // namespace orvelo
