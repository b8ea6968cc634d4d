#pragma once

// The Primary/Backup mirror as the player sees it: the common start instants that a
// relayed play or seek hands to the next local transport command. Main thread only.

#include <QObject>

#include <cstdint>
#include <limits>

namespace orvelo {

class SyncMirror : public QObject {
    Q_OBJECT
public:
    // A pending play instant of this value means: prime and hold until the instant arrives.
    static constexpr std::int64_t kHoldGate = std::numeric_limits<std::int64_t>::max();

    static SyncMirror& shared();

    // Instants in nanoseconds of the engine's start-gate clock; 0 means none.
    std::int64_t pendingPlayGateNs() const { return pendingPlayGateNs_; }
    void setPendingPlayGateNs(std::int64_t instant) { pendingPlayGateNs_ = instant; }
    std::int64_t pendingSeekGateNs() const { return pendingSeekGateNs_; }
    void setPendingSeekGateNs(std::int64_t instant) { pendingSeekGateNs_ = instant; }

    // Each instant is used once: these return it and leave 0 behind.
    std::int64_t takePendingPlayGateNs();
    std::int64_t takePendingSeekGateNs();

private:
    std::int64_t pendingPlayGateNs_ = 0;
    std::int64_t pendingSeekGateNs_ = 0;
};

}  // namespace orvelo
