#include "web/LiveSynthPushGate.h"

namespace orvelo {

void LiveSynthPushGate::setPlayerRef(orvelo_player* player) {
    std::lock_guard guard(lock_);
    playerRef_ = player;
}

std::int32_t LiveSynthPushGate::push(const QString& rowKey, orvelo_pixel_buffer* buffer) {
    const QByteArray key = rowKey.toUtf8();
    // Held across the engine call: a teardown closing the gate waits for this push.
    std::lock_guard guard(lock_);
    if (playerRef_ == nullptr) return 0;
    return player_push_live_synth_frame(playerRef_, key.constData(), buffer);
}

}  // namespace orvelo
