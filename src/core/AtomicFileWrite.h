#pragma once

// The one way the application replaces a file it keeps (settings, projects): the file holds
// either all of its old content or all of the new, never a part, and a failed write is
// reported rather than discovered at the next launch.

#include <QByteArray>
#include <QString>

namespace orvelo {

// Writes `bytes` to a temporary file beside `path`, checks every write, syncs it to disk and
// renames it over `path`, then syncs the folder. A symbolic link at `path` is followed, and an
// existing file keeps its permissions. On failure the file at `path` is untouched, the
// temporary is removed and `error` (when given) holds the system's reason and the path, as
// "No space left on device (/path/name)". The one failure that comes after the rename, a
// folder that cannot be synced, is reported too: the new content is in place but may not
// survive a power cut.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes all of `bytes` to an open file; a short write (a full disk part-way) is retried for
// the rest, so that its error surfaces in errno.
bool writeAllToDescriptor(int descriptor, const QByteArray& bytes);

}  // namespace orvelo
