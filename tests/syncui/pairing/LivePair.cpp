/*
 * Pairs two engines and gives each a world whose output settings travel with its heartbeats. The
 * order in pair() matters: the engines are paired first, because a world builds its section from
 * the engine's pairing, and the feeds are in place before the heartbeats that are waited for.
 */
#include "LivePair.h"

using namespace std::chrono_literals;

namespace orvelo::test {

SnapshotFeed::SnapshotFeed(SyncMachine& machine, PairingWorld& world)
    : machine_(machine), source_(world.settings, [&world] { return world.screens; }) {
    // The callback reads the world's screens when called, so the world must outlive the feed.
    machine_.engine.providers().setOutputSnapshot([this](const QString& kind) { return source_.snapshot(kind); });
}

// The callback holds this object's address, so it is removed before the source is destroyed.
SnapshotFeed::~SnapshotFeed() { machine_.engine.providers().setOutputSnapshot(nullptr); }

LivePair::LivePair(const QString& primaryKind, const QString& backupKind) {
    primaryMachine.outputKind = primaryKind;
    backupMachine.outputKind = backupKind;
}

bool LivePair::pair(const std::function<void()>& beforeHeartbeats) {
    primaryMachine.pairWith(backupMachine);
    if (!primaryMachine.engine.pairing() || !backupMachine.engine.pairing()) return false;
    primary = std::make_unique<PairingWorld>(primaryMachine.engine);
    backup = std::make_unique<PairingWorld>(backupMachine.engine);
    primaryFeed = std::make_unique<SnapshotFeed>(primaryMachine, *primary);
    backupFeed = std::make_unique<SnapshotFeed>(backupMachine, *backup);
    // Settings changed here are in place before the clock advances, so both sides can differ from
    // the start.
    if (beforeHeartbeats) beforeHeartbeats();
    return heartbeats();
}

bool LivePair::heartbeats() {
    advanceBoth(primaryMachine, backupMachine, 600ms);
    return waitUntil([this] {
        return primaryMachine.engine.peerOutput().has_value() && backupMachine.engine.peerOutput().has_value();
    });
}

std::vector<SyncMessage::OutputSettingsSnapshot> LivePair::outputRequestsDeliveredToBackup() const {
    std::vector<SyncMessage::OutputSettingsSnapshot> found;
    for (const SyncMessage& message : backupMachine.delivered)
        if (const auto* snapshot = std::get_if<SyncMessage::OutputSettingsSnapshot>(&message.payload))
            found.push_back(*snapshot);
    return found;
}

}  // namespace orvelo::test
