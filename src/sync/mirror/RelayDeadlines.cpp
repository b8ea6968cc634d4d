#include "sync/mirror/RelayDeadlines.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "sync/SyncNumbers.h"
#include "sync/mirror/RelayCommands.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

// Wall clocks that agree within this serve while the clock offset cannot be trusted.
constexpr std::int64_t kWallAgreementNs = 4'999'999'999;
// The receipt approximation allows this much for the relay's own journey.
constexpr double kJourneyMs = 3;
// A fire whose wall instant cannot be trusted is taken as sent this far ahead.
constexpr std::int64_t kFireLeadNs = 80'000'000;
// No sound Primary sets a deadline this far beyond its lead and the Backup's delay.
constexpr std::int64_t kFarthestDeadlineNs = 60'000'000'000;
// The longest lead a sender uses (a play towards an older peer).
constexpr double kMaxLeadMs = 800;

bool wallClocksAgree(std::int64_t untilNs) { return untilNs >= -kWallAgreementNs && untilNs <= kWallAgreementNs; }

}  // namespace

std::optional<RelayTimes> usableTimes(const SyncMessage::Relay& relay) {
    if ((relay.behindSec && !std::isfinite(*relay.behindSec)) || (relay.leadMs && !std::isfinite(*relay.leadMs))) {
        log::line("SYNC-RELAY", "recv " + relayCommandText(relay.cmd) + " DROPPED — its delay or lead is not a number");
        return std::nullopt;
    }
    RelayTimes times{relay.atPrimaryNs, relay.atWallNs, relay.leadMs, relay.behindSec};
    if (times.behindSec)
        times.behindSec = std::clamp(*times.behindSec, kShortestBackupDelaySec, kLongestBackupDelaySec);
    if (times.leadMs) times.leadMs = std::min(*times.leadMs, kMaxLeadMs);
    return times;
}

std::optional<std::int64_t> relayDeadline(const RelayTimes& relay, std::int64_t behindNs, const ReceiptClock& clock) {
    if (!relay.atPrimaryNs) return std::nullopt;
    if (clock.healthy) return saturating::add(clock.localFromPrimaryNs(*relay.atPrimaryNs), behindNs);
    if (relay.atWallNs) {
        const std::int64_t untilNs = saturating::sub(*relay.atWallNs, clock.wallNowNs);
        if (wallClocksAgree(untilNs)) {
            log::line("SYNC-RELAY", log::format("clock not converged — using wall-clock deadline (fire in %.0f ms)",
                                                double(untilNs) / 1e6));
            return saturating::add(saturating::add(clock.nowNs, untilNs), behindNs);
        }
        log::line("SYNC-RELAY", log::format("wall clocks disagree by %.1f s — check 'set date & time automatically' "
                                            "on both machines; falling back to receipt approximation",
                                            double(untilNs) / 1e9));
    }
    if (relay.leadMs && *relay.leadMs > 0) {
        const double heldMs = std::max(*relay.leadMs - kJourneyMs, 0.0);
        log::line("SYNC-RELAY", log::format("approximating deadline from receipt (fire in %.0f ms)", heldMs));
        return saturating::add(saturating::add(clock.nowNs, saturating::truncated(heldMs * 1e6)), behindNs);
    }
    return std::nullopt;
}

std::int64_t playFireDeadline(const SyncMessage::PlayFire& fire, const ReceiptClock& clock) {
    if (clock.healthy) return clock.localFromPrimaryNs(fire.atPrimaryNs);
    const std::int64_t untilNs = saturating::sub(fire.atWallNs, clock.wallNowNs);
    return saturating::add(clock.nowNs, wallClocksAgree(untilNs) ? untilNs : kFireLeadNs);
}

bool deadlineIsUsable(std::int64_t deadlineNs, std::int64_t behindNs, std::int64_t nowNs) {
    return saturating::sub(deadlineNs, nowNs) <= saturating::add(behindNs, kFarthestDeadlineNs);
}

}  // namespace orvelo
