#pragma once

// Writes the two copies of a mirrored project, and only where the mirror may write: the
// mirror copy inside its mirror root, the visible copy as a project file inside the local
// show folder or the home folder, never through a link that leads elsewhere and never over a
// file that is not a project document.

#include "sync/mirror/MirrorFolders.h"

#include <QByteArray>
#include <QString>

namespace orvelo {

struct MirrorWriteResult {
    bool written = false;
    QString reason;  // why nothing was written; empty when written
};

// Creates the root with its parents and writes the bytes atomically to the copy; refused when
// the copy, its links resolved, does not lie inside the root.
MirrorWriteResult writeMirrorCopy(const QString& mirrorRoot, const QString& copyPath, const QByteArray& bytes);

// Writes the bytes to the visible copy, creating its folder with its parents. Refused unless
// the path has a project extension and lies inside the local show folder or the home folder
// (its folders' links resolved too), when a link or anything but a project document is at the
// path, or when the show or home folder does not exist.
MirrorWriteResult writeVisibleCopy(const QString& destination, const QByteArray& bytes,
                                   const MirrorFolderPlaces& places);

}  // namespace orvelo
