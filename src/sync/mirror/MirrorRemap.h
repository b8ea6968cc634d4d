#pragma once

// The pushed project's media paths pointed at where the Backup keeps or found each file:
// the entry of "mirror-map.json" in the mirror root, else the file's name in the root.

#include "model/ProjectFile.h"

#include <QString>

namespace orvelo {

// The document with each file row's `filePath` remapped; folder rows, web rows with an
// address and every other field are kept. An absolute map entry is used as it stands; a
// relative one, or the row's file name, is joined to the root, and one that would lead out
// of the root ("../x") is not used. Of the Primary's file name only its last part counts: it
// names a file, not a place. A row left with no usable name gets an empty path (offline).
// A missing or unreadable map reads as empty.
ProjectFile remapPaths(const ProjectFile& document, const QString& mirrorRoot);

}  // namespace orvelo
