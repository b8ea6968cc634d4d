#pragma once

// The one door through which web-page frames reach the engine. The owning player opens
// it once its engine exists and closes it before destroying the engine; closing waits
// for a push in progress, so no push can touch an engine being torn down.

#include <QString>

#include <cstdint>
#include <mutex>

#include "engine/player_api.h"

namespace orvelo {

class LiveSynthPushGate {
public:
    LiveSynthPushGate() = default;
    LiveSynthPushGate(const LiveSynthPushGate&) = delete;
    LiveSynthPushGate& operator=(const LiveSynthPushGate&) = delete;

    // Null closes the gate.
    void setPlayerRef(orvelo_player* player);

    // The engine's result, or 0 while the gate is closed (then the engine is not called).
    std::int32_t push(const QString& rowKey, orvelo_pixel_buffer* buffer);

private:
    std::mutex lock_;
    orvelo_player* playerRef_ = nullptr;
};

}  // namespace orvelo
