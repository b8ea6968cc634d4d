#pragma once

// The Primary/Backup link of this copy as the application starts it: its pairing file,
// discovery over Avahi, the name it advertises, what the link's news does on the main
// thread (the mirror, the settings, the operator's question) and the state it reports to
// its peer.

#include "sync/SyncEngine.h"

#include <functional>

namespace orvelo {

class AppSettings;
class OutputSnapshotSource;
class ProjectSettingsSync;
class SyncClock;
class SyncMirror;
class SyncPairingStore;

// Starts the link on its own thread; installed by the application's services, absent in
// tests that build their own world.
using SyncLinkStarter = std::function<void(SyncEngine& engine, SyncEngine::MainThreadHooks hooks)>;
SyncLinkStarter syncLinkStarter(SyncPairingStore& store);

struct SyncLinkNeighbours {
    AppSettings& settings;
    ProjectSettingsSync& settingsSync;
    SyncMirror& mirror;
    OutputSnapshotSource& outputSnapshots;
    SyncClock& clock;
};

// What the link's news does on the main thread.
SyncEngine::MainThreadHooks syncLinkHooks(const SyncLinkNeighbours& neighbours, SyncPairingPresenter& presenter);

// The providers the link reads on its thread: the settings the Backup keeps local, whether
// it follows its Primary, and the output snapshot.
void installSyncStateProviders(SyncEngine& engine, const SyncLinkNeighbours& neighbours);

}  // namespace orvelo
