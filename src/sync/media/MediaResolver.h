#pragma once

// The Backup's search for each file of the Primary's manifest on its own disks: the place it
// was found last time (or its name in the mirror root), the Primary's own path, that path
// under this user's home, and the local show folder, in that order. Every place built from
// what the peer sent is followed to its real path first and used only inside the folders
// that place may lie in; anything else counts as missing.

#include "sync/media/MirrorMap.h"
#include "sync/model/SyncMessage.h"

#include <QString>
#include <QStringList>

namespace orvelo::media {

struct ResolutionPlaces {
    QString mirrorRoot;
    // The Backup's local show folder; empty when none is set.
    QString localShowFolder;
    QString home;
    // A second copy on one machine (2 or more) looks only in the mirror root and show folder.
    qint64 instance = 1;
};

struct Resolution {
    // Clip identifiers, each in manifest order; every file is in exactly one list.
    QStringList present;
    QStringList missing;
    // The map given, with an entry added or replaced for every file found.
    MirrorMap map;
};

// Fingerprints every candidate that exists with the right size; writes a "[SYNC-MEDIA]" line
// for each file found outside the mirror root and for each candidate refused. Blocking.
Resolution resolveManifest(const SyncMessage::MediaManifest& manifest, const ResolutionPlaces& places, MirrorMap map);

}  // namespace orvelo::media
