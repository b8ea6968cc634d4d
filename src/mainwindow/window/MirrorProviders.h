#pragma once

// What the main window lends the Primary/Backup mirror and drift enforcement once it is
// shown: which clip is loaded, where its playhead stands and how it moves, and its player's
// start gate. Each provider reads the window's state when it is called, on the main thread;
// the mirror and the drift outlive the window, so the window takes them back as it goes.

#include "mainwindow/transport/TransportContext.h"
#include "sync/SyncDrift.h"
#include "sync/SyncMirror.h"

namespace orvelo {

struct DriftWindowProviders {
    SyncDrift::LocalPositionProvider localPosition;
    SyncDrift::IndexForClipUUID indexForClipUUID;
};

SyncMirrorWindowProviders mirrorWindowProviders(const TransportContext& context);
DriftWindowProviders driftWindowProviders(const TransportContext& context);

// Installs both sets and the player's gate-ready report to the mirror.
void installMirrorProviders(const TransportContext& context, SyncDrift& drift);
void removeMirrorProviders(const TransportContext& context, SyncDrift& drift);

}  // namespace orvelo
