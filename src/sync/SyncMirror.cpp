#include "sync/SyncMirror.h"

#include <utility>

namespace orvelo {

SyncMirror& SyncMirror::shared() {
    static SyncMirror* instance = new SyncMirror;
    return *instance;
}

std::int64_t SyncMirror::takePendingPlayGateNs() { return std::exchange(pendingPlayGateNs_, 0); }

std::int64_t SyncMirror::takePendingSeekGateNs() { return std::exchange(pendingSeekGateNs_, 0); }

}  // namespace orvelo
