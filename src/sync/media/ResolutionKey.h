#pragma once

// A digest of everything a manifest pass on the Backup found, so that the mirror rebuilds its
// rows only when something about the media changed.

#include "sync/media/MirrorMap.h"
#include "sync/model/SyncMessage.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace orvelo::media {

// SHA-256 (32 raw bytes) of: project name, "\n", root, "\n", local show folder, "\n", then one
// line per file "uuid|size|fp|<map entry or ->|<1 present, 0 missing>", the lines sorted in
// plain character order and joined by "\n" (nothing after the last).
QByteArray resolutionKey(const SyncMessage::MediaManifest& manifest, const QString& root, const MirrorMap& map,
                         const QSet<QString>& present, const QString& localShowFolder);

}  // namespace orvelo::media
