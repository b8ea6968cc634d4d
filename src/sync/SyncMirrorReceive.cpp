#include "sync/SyncMirror.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/mirror/RelayCommands.h"

#include <algorithm>
#include <cmath>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

// Wall clocks that agree within this serve while the clock offset cannot be trusted.
constexpr std::int64_t kWallAgreementNs = 4'999'999'999;
// The receipt approximation allows this much for the relay's own journey.
constexpr double kJourneyMs = 3;
// No sound Primary sets a deadline this far beyond its lead and the Backup's delay.
constexpr std::int64_t kFarthestDeadlineNs = 60'000'000'000;
// The largest Backup delay the settings allow, and the longest lead a sender uses (a play
// towards an older peer).
constexpr double kMaxBehindSec = 30;
constexpr double kMaxLeadMs = 800;

const char* roleText(const std::optional<SyncPairing>& pairing) {
    if (!pairing) return "none";
    return pairing->role == SyncRole::primary ? "primary" : "backup";
}

}  // namespace

bool SyncMirror::usableDeadline(std::int64_t deadlineNs, std::int64_t behindNs) const {
    const std::int64_t aheadNs = saturating::sub(deadlineNs, services_.time.localNowNs());
    return aheadNs <= saturating::add(behindNs, kFarthestDeadlineNs);
}

void SyncMirror::receiveRelay(const SyncMessage::Relay& received) {
    const std::string text = relayCommandText(received.cmd);
    if (!isBackup() || !linkIsConnected() || localControl_) {
        log::line("SYNC-RELAY", "recv " + text +
                                    log::format(" DROPPED (role=%s link=%s localControl=%d)",
                                                roleText(services_.engine->pairing()),
                                                linkIsConnected() ? "up" : "down", localControl_ ? 1 : 0));
        return;
    }
    // The peer's durations are held to what its settings allow; a number that is no number
    // runs nothing.
    SyncMessage::Relay relay = received;
    if ((relay.behindSec && !std::isfinite(*relay.behindSec)) || (relay.leadMs && !std::isfinite(*relay.leadMs))) {
        log::line("SYNC-RELAY", "recv " + text + " DROPPED — its delay or lead is not a number");
        return;
    }
    if (relay.behindSec) relay.behindSec = std::clamp(*relay.behindSec, 0.0, kMaxBehindSec);
    if (relay.leadMs) relay.leadMs = std::min(*relay.leadMs, kMaxLeadMs);
    log::line("SYNC-RELAY", "recv " + text);

    const OSCCommand& command = relay.cmd;
    std::optional<qint64> loadFirst;
    if (relay.clipIndex && command.kind() != Case::loadIndex && loadedClipIndex() != relay.clipIndex) {
        loadFirst = relay.clipIndex;
    }
    const double behind = std::max(services_.settings->syncBackupDelaySec.value(), relay.behindSec.value_or(0));
    effectiveBehindSec_ = behind;

    const bool isPlay = command.kind() == Case::play;
    std::int64_t behindNs = 0;
    if (isPlay) {
        if (behind <= 0 && relay.handshake) {
            // Cue now and hold until the Primary fires both gates.
            backupHandshakeID_ = relay.handshake;
            pendingPlayGateNs_ = kHoldGate;
            deliverRelayed(command, loadFirst);
            return;
        }
        behindNs = saturating::truncated(behind * 1e9);
    } else if (backupHandshakeID_) {
        backupHandshakeID_.reset();
        if (window_.cancelPlayGate) window_.cancelPlayGate();
    }

    const std::optional<std::int64_t> deadline = backupDeadline(relay, behindNs);
    if (deadline && !usableDeadline(*deadline, behindNs)) {
        log::line("SYNC-RELAY", "recv " + text +
                                    log::format(" DROPPED — its deadline lies %.0f s ahead, which cannot be right",
                                                double(saturating::sub(*deadline, services_.time.localNowNs())) / 1e9));
        return;
    }
    if (!isPlay && deadline) {
        if (isSeekLike(command) && services_.engine->providers().isPlaying()) {
            pendingSeekGateNs_ = *deadline;
            deliverRelayed(command, loadFirst);
        } else {
            scheduleDelivery(*deadline, command, loadFirst);
        }
    } else if (!deadline) {
        if (behindNs < 1) {
            deliverRelayed(command, loadFirst);
        } else {
            scheduleDelivery(saturating::add(services_.time.localNowNs(), behindNs), command, loadFirst);
        }
    } else if (behind > 0) {
        pendingPlayGateNs_ = 0;
        scheduleDelivery(*deadline, command, loadFirst);
    } else {
        // The player cues now and starts through its gate.
        pendingPlayGateNs_ = *deadline;
        deliverRelayed(command, loadFirst);
    }
}

std::optional<std::int64_t> SyncMirror::backupDeadline(const SyncMessage::Relay& relay, std::int64_t behindNs) const {
    if (!relay.atPrimaryNs) return std::nullopt;
    const std::int64_t now = services_.time.localNowNs();
    if (services_.time.clockHealthy()) {
        return saturating::add(services_.time.localFromPrimaryNs(*relay.atPrimaryNs), behindNs);
    }
    if (relay.atWallNs) {
        const std::int64_t untilNs = saturating::sub(*relay.atWallNs, services_.time.wallNowNs());
        if (untilNs >= -kWallAgreementNs && untilNs <= kWallAgreementNs) {
            log::line("SYNC-RELAY", log::format("clock not converged — using wall-clock deadline (fire in %.0f ms)",
                                                double(untilNs) / 1e6));
            return saturating::add(saturating::add(now, untilNs), behindNs);
        }
        log::line("SYNC-RELAY", log::format("wall clocks disagree by %.1f s — check 'set date & time automatically' "
                                            "on both machines; falling back to receipt approximation",
                                            double(untilNs) / 1e9));
    }
    if (relay.leadMs && *relay.leadMs > 0) {
        const double heldMs = std::max(*relay.leadMs - kJourneyMs, 0.0);
        log::line("SYNC-RELAY", log::format("approximating deadline from receipt (fire in %.0f ms)", heldMs));
        return saturating::add(saturating::add(now, saturating::truncated(heldMs * 1e6)), behindNs);
    }
    return std::nullopt;
}

}  // namespace orvelo
