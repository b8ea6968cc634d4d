#pragma once

// Small messages that say which one they are, so that a case can tell what was delivered.

#include "sync/model/SyncMessage.h"

#include <optional>

namespace orvelo::test {

inline SyncMessage markerMessage(qint64 number) { return SyncMessage{SyncMessage::PlayReady{number}}; }

inline std::optional<qint64> markerOf(const SyncMessage& message) {
    if (const auto* ready = std::get_if<SyncMessage::PlayReady>(&message.payload)) {
        return ready->handshake;
    }
    return std::nullopt;
}

}  // namespace orvelo::test
