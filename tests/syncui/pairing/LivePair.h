#pragma once

// Two machines paired over a real link on loopback, each with its world of settings and
// screens and each sending its output settings with its heartbeat.

#include "PairingWorld.h"

#include "engine/SyncMachine.h"
#include "sync/parity/OutputSnapshotSource.h"

#include <functional>
#include <memory>
#include <vector>

namespace orvelo::test {

// A machine's heartbeat carries its world's output settings while this lives.
class SnapshotFeed {
public:
    SnapshotFeed(SyncMachine& machine, PairingWorld& world);
    ~SnapshotFeed();

private:
    SyncMachine& machine_;
    OutputSnapshotSource source_;
};

struct LivePair {
    LivePair(const QString& primaryKind, const QString& backupKind);

    // Pairs the machines and builds both worlds once the peers' output has arrived.
    bool pair(const std::function<void()>& beforeHeartbeats = {});
    // Lets both machines send heartbeats until each holds the other's current output.
    bool heartbeats();
    std::vector<SyncMessage::OutputSettingsSnapshot> outputRequestsDeliveredToBackup() const;

    SyncMachine primaryMachine{QStringLiteral("Stage Left")};
    SyncMachine backupMachine{QStringLiteral("Stage Right")};
    std::unique_ptr<PairingWorld> primary;
    std::unique_ptr<PairingWorld> backup;
    std::unique_ptr<SnapshotFeed> primaryFeed;
    std::unique_ptr<SnapshotFeed> backupFeed;
};

}  // namespace orvelo::test
