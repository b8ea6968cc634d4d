#pragma once

// Where the Backup keeps the copy of the mirrored project that the operator opens (the
// visible copy), beside the mirror copy it keeps for itself.

#include "sync/mirror/MirrorFolders.h"

#include <QString>

#include <optional>

namespace orvelo {

// A name with a project extension ("Gala.orvelo", "Gala.zkproj", any letter case); not the
// bare ".orvelo", the mirror's own folder.
bool isProjectFileName(const QString& path);

// A second copy on one machine: the mirror copy. With a local show folder:
// "<safe name>.<extension>" in it, the extension that of the Primary's project when that is a
// project extension, else "orvelo". Else the Primary's project path moved under this home
// (or that path itself when it lies in this home), when its folder exists here and it has a
// project extension. Otherwise the mirror copy.
QString visibleCopyPath(const std::optional<QString>& primaryProjectPath, const QString& projectName,
                        const QString& mirrorRoot, const MirrorFolderPlaces& places);

}  // namespace orvelo
