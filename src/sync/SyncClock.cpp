#include "sync/SyncClock.h"

#include "engine/player_api.h"

namespace orvelo {

std::int64_t SyncClock::nowNs() { return player_clock_now_ns(); }

}  // namespace orvelo
