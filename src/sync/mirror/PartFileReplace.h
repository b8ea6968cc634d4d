#pragma once

// Replaces a file in a folder without ever following a link: the new content goes to a part
// file created beside it (refusing any entry already at that name) and is renamed over the
// file, which replaces whatever entry has the name and follows none.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace orvelo {

// Writes `bytes` to a new part file in `folder`, syncs it and renames it over `name`, then
// syncs the folder. The file gets `mode` when given (an existing file's), else the usual
// permissions of a new file (the umask applies). On failure the file that was there stays as it was, the
// part file is removed and `error` holds the system's reason with the path.
bool replaceThroughPartFile(const QString& folder, const QString& name, const QByteArray& bytes,
                            std::optional<mode_t> mode, QString* error);

}  // namespace orvelo
