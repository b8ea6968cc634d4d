#include "sync/SyncMirror.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/mirror/RelayCommands.h"
#include "sync/mirror/RelayDeadlines.h"

#include <algorithm>

namespace orvelo {

namespace {

using Case = OSCCommand::Case;

const char* roleText(const SyncEngine* engine) {
    if (!engine || !engine->pairing()) return "none";
    return engine->pairing()->role == SyncRole::primary ? "primary" : "backup";
}

}  // namespace

void SyncMirror::receiveRelay(const SyncMessage::Relay& relay) {
    const std::string text = relayCommandText(relay.cmd);
    if (!isBackup() || !linkIsConnected() || localControl_) {
        log::line("SYNC-RELAY",
                  "recv " + text +
                      log::format(" DROPPED (role=%s link=%s localControl=%d)", roleText(services_.engine),
                                  linkIsConnected() ? "up" : "down", localControl_ ? 1 : 0));
        return;
    }
    const std::optional<RelayTimes> times = usableTimes(relay);
    if (!times) return;
    log::line("SYNC-RELAY", "recv " + text);
    // The Primary moved on: what it sent before no longer waits for its project.
    heldRelay_.reset();
    const std::optional<LocalCommand> local = relayInLocalRows(relay);
    if (!local) {
        // After a reorder or an edit the Primary's rows reach this playlist with its next push;
        // until then a row number here may name another clip, and nothing is run from it.
        heldRelay_ = HeldRelay{relay, uptimeSec()};
        log::line("SYNC-RELAY", text +
                                    " held — it names a clip this playlist does not hold yet; waiting for the "
                                    "Primary's project");
        return;
    }
    followRelay(relay, *times, *local);
}

void SyncMirror::followRelay(const SyncMessage::Relay& relay, const RelayTimes& times, const LocalCommand& local) {
    const std::string text = relayCommandText(relay.cmd);
    const OSCCommand& command = local.command;
    const std::optional<qint64>& loadFirst = local.loadFirst;
    if (!(command == relay.cmd)) {
        log::line("SYNC-RELAY", text + " runs here as " + relayCommandText(command) +
                                    " — this playlist numbers the Primary's clip otherwise");
    }
    const double behind = std::max(services_.settings->syncBackupDelaySec.value(), times.behindSec.value_or(0));

    const bool isPlay = command.kind() == Case::play;
    if (isPlay && behind <= 0 && relay.handshake) {
        // Cue now and hold until the Primary fires both gates.
        effectiveBehindSec_ = behind;
        backupHandshakeID_ = relay.handshake;
        pendingPlayGateNs_ = kHoldGate;
        deliverRelayed(command, loadFirst);
        return;
    }
    // Only a play is shifted by the Backup's delay.
    const std::int64_t behindNs = isPlay ? saturating::truncated(behind * 1e9) : 0;
    const std::optional<std::int64_t> deadline = relayDeadline(times, behindNs, receiptClock());
    if (deadline && !deadlineIsUsable(*deadline, behindNs, services_.time.localNowNs())) {
        log::line("SYNC-RELAY", "recv " + text +
                                    log::format(" DROPPED — its deadline lies %.0f s ahead, which cannot be right",
                                                double(saturating::sub(*deadline, services_.time.localNowNs())) / 1e9));
        return;
    }
    if (!isPlay && backupHandshakeID_) {
        backupHandshakeID_.reset();
        if (window_.cancelPlayGate) window_.cancelPlayGate();
    }
    // Only a relay that runs tells how far behind this Backup follows.
    effectiveBehindSec_ = behind;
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

ReceiptClock SyncMirror::receiptClock() const {
    return ReceiptClock{services_.time.localNowNs(), services_.time.wallNowNs(), services_.time.clockHealthy(),
                        services_.time.localFromPrimaryNs};
}

}  // namespace orvelo
