#pragma once

// "mirror-map.json" in a project's mirror root: where the Backup last found each clip's
// file, by clip identifier text. A value is an absolute path, or a path relative to the
// mirror root (the bare file name for a file in the root itself). Entries are added or
// overwritten, never removed.

#include <QHash>
#include <QString>

namespace orvelo::media {

using MirrorMap = QHash<QString, QString>;

inline const QString kMirrorMapName = QStringLiteral("mirror-map.json");

// The map in `root`; empty when the file is missing, unreadable, too large, or not one JSON
// object whose members are all texts.
MirrorMap readMirrorMap(const QString& root);

// Writes the whole map compactly and atomically into `root`; a failure is ignored (the next
// pass writes it again).
void saveMirrorMap(const MirrorMap& map, const QString& root);

}  // namespace orvelo::media
