#pragma once

// When a Backup runs what its Primary relayed: the peer's numbers held to what a sound
// Primary sends, and the Primary's deadline converted into this machine's sync time by the
// clock offset, by the wall clock, or from the moment of receipt. Logs each fallback it takes.

#include "sync/model/SyncMessage.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace orvelo {

// This machine's clocks at the moment a relay or a fire arrives.
struct ReceiptClock {
    std::int64_t nowNs = 0;
    std::int64_t wallNowNs = 0;
    // The clock offset to the Primary can be trusted, and converts with it.
    bool healthy = false;
    std::function<std::int64_t(std::int64_t primaryNs)> localFromPrimaryNs;
};

// A relay's instants and durations.
struct RelayTimes {
    std::optional<std::int64_t> atPrimaryNs;
    std::optional<std::int64_t> atWallNs;
    std::optional<double> leadMs;
    std::optional<double> behindSec;
};

// The relay's times with its delay and lead held to the ranges the settings allow; none (and
// a line saying so) when either is not a number.
std::optional<RelayTimes> usableTimes(const SyncMessage::Relay& relay);

// The local instant to run the relayed command at, shifted by behindNs; none to run it now.
std::optional<std::int64_t> relayDeadline(const RelayTimes& relay, std::int64_t behindNs, const ReceiptClock& clock);

// The local instant to start a held play at, from the Primary's fire.
std::int64_t playFireDeadline(const SyncMessage::PlayFire& fire, const ReceiptClock& clock);

// No sound Primary sets an instant far beyond its lead and the Backup's delay.
bool deadlineIsUsable(std::int64_t deadlineNs, std::int64_t behindNs, std::int64_t nowNs);

}  // namespace orvelo
