#pragma once

// Fingerprints of playlist rows as a project document stores them, so the Backup can tell
// whether a push changes anything the operator sees: probed file information and the file
// fields of folder rows (which differ between the two machines) are left out.

#include "model/ProjectFile.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace orvelo {

class PlaylistManager;

// 32-byte SHA-256 digest of the clips as sorted-key JSON, without each clip's "fileInfo" and
// without "filePath" and "filename" of folders; nothing when the clips cannot be encoded (a
// number that JSON cannot hold).
std::optional<QByteArray> settingsKey(const QList<ProjectClip>& clips);

// The fingerprint of the playlist's rows, each read back as a document clip, in order.
std::optional<QByteArray> rowsKey(const PlaylistManager& playlist);

}  // namespace orvelo
