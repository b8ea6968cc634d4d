/*
 * Starts a play on both machines together. The Primary sends the play with a new id, each side
 * cues and holds, and the Primary fires once both are ready or the fallback runs out. The Primary
 * keeps its half in handshake_, the Backup keeps the id it holds for in backupHandshakeID_, and
 * messages with another id are ignored. Firing picks one deadline, sends it to the Backup and arms
 * the local gate with it.
 */
#include "sync/SyncMirror.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncEngine.h"
#include "sync/SyncNumbers.h"
#include "sync/mirror/RelayDeadlines.h"

namespace orvelo {

namespace {

// Both gates are armed this far ahead of the fire.
constexpr double kFireLeadMs = 80;
// The Primary fires without the Backup's ready after this.
constexpr std::chrono::milliseconds kFallbackAfter{700};

}  // namespace

std::optional<qint64> SyncMirror::pendingHandshake() const {
    return handshake_ ? std::optional<qint64>(handshake_->id) : std::nullopt;
}

void SyncMirror::startHandshakePlay() {
    // The old fallback has to go first: it calls fireHandshake without an id, so left running it
    // would fire the new handshake too early.
    cancelPendingHandshake();
    const qint64 id = ++handshakeSeq_;
    log::line("SYNC-RELAY", log::format("sent play (handshake #%lld) — firing when both ready", asLong(id)));
    SyncMessage::Relay relay = relayOf(OSCCommand::plain(OSCCommand::Case::play));
    relay.handshake = id;
    sendRelay(std::move(relay));
    const Scheduler::TaskId fallback = appScheduler().schedule(kFallbackAfter, [self = QPointer<SyncMirror>(this)] {
        if (self) self->fireHandshake("fallback — backup never reported ready");
    });
    handshake_ = Handshake{id, false, false, fallback, uptimeSec()};
    // The instant is not known yet, so the start is marked as held; fireHandshake supplies the
    // time later. The caller still has to run the local play after this.
    pendingPlayGateNs_ = kHoldGate;
}

// Sends nothing to the Backup. Its held id is replaced by the next handshake play or cleared when
// followRelay runs another kind of command.
void SyncMirror::cancelPendingHandshake() {
    if (!handshake_) return;
    appScheduler().cancel(handshake_->fallback);
    const qint64 id = handshake_->id;
    handshake_.reset();
    if (window_.cancelPlayGate) window_.cancelPlayGate();
    log::line("SYNC-RELAY", log::format("handshake #%lld cancelled — superseded", asLong(id)));
}

// The Backup reports its id and keeps it, since receivePlayFire must still match it. The Primary
// marks its own half and fires if the Backup was ready first.
void SyncMirror::localGateReady() {
    if (isBackup()) {
        if (!backupHandshakeID_) return;
        log::line("SYNC-RELAY",
                  log::format("ready for handshake #%lld — telling primary", asLong(*backupHandshakeID_)));
        if (services_.send) services_.send(SyncMessage{SyncMessage::PlayReady{*backupHandshakeID_}});
        return;
    }
    if (!handshake_) return;
    handshake_->localReady = true;
    if (handshake_->peerReady) fireHandshake("both ready");
}

void SyncMirror::receivePlayReady(const SyncMessage::PlayReady& ready) {
    // With #8 pending, a late ready for #7 must not count as the Backup's half of #8. After a
    // fallback fire nothing is pending, and the ready is dropped too.
    if (!handshake_ || ready.handshake != handshake_->id) {
        const std::string pending = handshake_ ? std::to_string(handshake_->id) : std::string("none");
        log::line("SYNC-RELAY",
                  log::format("playReady #%lld ignored (pending #%s)", asLong(ready.handshake), pending.c_str()));
        return;
    }
    handshake_->peerReady = true;
    if (handshake_->localReady) fireHandshake("both ready");
}

void SyncMirror::fireHandshake(const char* reason) {
    if (!handshake_) return;
    // The copy outlives the reset below, which makes sure that a later ready or a second call
    // finds nothing left to fire.
    const Handshake fired = *handshake_;
    appScheduler().cancel(fired.fallback);
    handshake_.reset();
    const Deadline deadline = alignedDeadline(kFireLeadMs);
    log::line("SYNC-RELAY", log::format("handshake #%lld fire (%s) — %.0f ms after keypress, gate in %.1f ms",
                                        asLong(fired.id), reason, (uptimeSec() - fired.startedAt) * 1000,
                                        double(saturating::sub(deadline.localNs, services_.time.localNowNs())) / 1e6));
    if (services_.send) {
        services_.send(SyncMessage{SyncMessage::PlayFire{fired.id, deadline.localNs, deadline.wallNs}});
    }
    if (window_.armPlayGate) window_.armPlayGate(deadline.localNs);
}

void SyncMirror::receivePlayFire(const SyncMessage::PlayFire& fire) {
    if (!backupHandshakeID_ || *backupHandshakeID_ != fire.id) {
        const std::string holding = backupHandshakeID_ ? std::to_string(*backupHandshakeID_) : std::string("none");
        log::line("SYNC-RELAY", log::format("playFire #%lld ignored (holding #%s)", asLong(fire.id), holding.c_str()));
        return;
    }
    // Cleared before the deadline is checked, so the handshake ends here even if the instant turns
    // out unusable, and a repeated fire is ignored.
    backupHandshakeID_.reset();
    const std::int64_t now = services_.time.localNowNs();
    const std::int64_t deadline = playFireDeadline(fire, receiptClock());
    // The delay is 0 because followRelay takes up a handshake only when this Backup runs with no
    // delay.
    if (!deadlineIsUsable(deadline, 0, now)) {
        log::line("SYNC-RELAY", log::format("playFire #%lld carries an instant that cannot be right — the held "
                                            "start releases by itself",
                                            asLong(fire.id)));
        return;
    }
    log::line("SYNC-RELAY", log::format("playFire #%lld — gate in %.1f ms", asLong(fire.id),
                                        double(saturating::sub(deadline, now)) / 1e6));
    if (window_.armPlayGate) window_.armPlayGate(deadline);
}

}  // namespace orvelo
