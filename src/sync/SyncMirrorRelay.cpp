/*
 * Relays the Primary's transport commands to the Backup and delivers commands to the local player.
 * interceptTransport chooses between no relay, a delayed follow, a best-effort relay and a common
 * deadline; it returns true when the local run has been arranged here and false when the caller
 * must still run the command. Gate values are set before the delivery they belong to. Local
 * deliveries end in deliverScheduled, whose executingScheduled_ flag stops a delivered command
 * from being relayed again when it comes back through interceptTransport.
 */
#include "sync/SyncMirror.h"

#include "core/SaturatingMath.h"
#include "log/Log.h"
#include "remote/osc/OSCCommand.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/engine/SyncLinkRules.h"
#include "sync/mirror/RelayCommands.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace orvelo {

namespace {

// A play needs the longer lead: the Backup must load and prime before the deadline.
constexpr double kPlayLeadMs = 800;
// A resume after a scrub rides a handshake started this recently instead of sending another play.
constexpr double kResumeRidesHandshakeSec = 1.5;

using Case = OSCCommand::Case;

const OSCCommand& playCommand() {
    static const OSCCommand play = OSCCommand::plain(Case::play);
    return play;
}

}  // namespace

bool SyncMirror::isFollowingPrimary() const { return isBackup() && linkIsConnected() && !localControl_; }

bool SyncMirror::relayIsOpen() const { return isPrimary() && linkIsConnected() && services_.engine->peerMirroring(); }

// Same clock as the local deadlines, in seconds, so differences between the two agree.
double SyncMirror::uptimeSec() const { return double(services_.time.localNowNs()) / 1e9; }

// An instant of 0 means it never happened and counts as infinitely long ago, so a test for
// "recent" fails as it should.
double SyncMirror::secondsSince(double instantSec) const {
    return instantSec == 0 ? std::numeric_limits<double>::infinity() : uptimeSec() - instantSec;
}

// The window's callbacks are optional. Here and in the three lookups below, an unset one reads as
// "no clip" instead of being called.
std::optional<qint64> SyncMirror::loadedClipIndex() const {
    return window_.localClipIndex ? window_.localClipIndex() : std::nullopt;
}

std::optional<QString> SyncMirror::loadedClipId() const {
    return window_.localClipId ? window_.localClipId() : std::nullopt;
}

std::optional<QString> SyncMirror::clipIdLoadedBy(const OSCCommand& command) const {
    return window_.clipIdLoadedBy ? window_.clipIdLoadedBy(command) : std::nullopt;
}

std::optional<qint64> SyncMirror::indexForClipId(const QString& clipId) const {
    return window_.indexForClipId ? window_.indexForClipId(clipId) : std::nullopt;
}

// Names the clip loaded now and the one the command would load, so it has to run before the
// command is delivered locally. Instants, delay and handshake id stay unset for the caller to fill
// in.
SyncMessage::Relay SyncMirror::relayOf(const OSCCommand& command) const {
    SyncMessage::Relay relay;
    relay.cmd = command;
    relay.clipIndex = loadedClipIndex();
    relay.clipId = loadedClipId();
    relay.targetClipId = clipIdLoadedBy(command);
    return relay;
}

void SyncMirror::sendRelay(SyncMessage::Relay relay) {
    if (services_.send) services_.send(SyncMessage{std::move(relay)});
}

void SyncMirror::sendDelayedFollow(const OSCCommand& command, double delaySec) {
    SyncMessage::Relay relay = relayOf(command);
    // The instant is now, not now plus the delay. The delay travels by itself in behindSec, and
    // followRelay shifts only plays by it.
    relay.atPrimaryNs = services_.time.localNowNs();
    relay.behindSec = delaySec;
    relay.atWallNs = services_.time.wallNowNs();
    sendRelay(std::move(relay));
}

void SyncMirror::sendScheduled(const OSCCommand& command, const Deadline& deadline, double leadMs) {
    SyncMessage::Relay relay = relayOf(command);
    relay.atPrimaryNs = deadline.localNs;
    relay.leadMs = leadMs;
    relay.atWallNs = deadline.wallNs;
    sendRelay(std::move(relay));
}

// Gives one instant on two clocks, the local one for gates and timers here and the wall clock for
// the peer. The plain lead is used unless the window offers a frame-grid instant that is still
// ahead.
SyncMirror::Deadline SyncMirror::alignedDeadline(double leadMs) const {
    // Milliseconds to nanoseconds: a lead of 80 becomes 80,000,000.
    const std::int64_t leadNs = saturating::truncated(leadMs * 1e6);
    Deadline deadline{saturating::add(services_.time.localNowNs(), leadNs),
                      saturating::add(services_.time.wallNowNs(), leadNs), std::nullopt};
    if (!window_.alignedPlayDeadline) return deadline;
    const std::int64_t onGrid = window_.alignedPlayDeadline(leadMs);
    // The grid instant is in wall time, so its distance from now is carried over to the local
    // clock. With wall time 1000 ms, grid 1090 ms and local time 5000 ms, the local deadline is
    // 5090 ms.
    const std::int64_t aheadNs = saturating::sub(onGrid, services_.time.wallNowNs());
    // Zero or an instant already past keeps the unaligned deadline, and alignedAheadMs stays
    // empty.
    if (onGrid > 0 && aheadNs > 0) {
        deadline.localNs = saturating::add(services_.time.localNowNs(), aheadNs);
        deadline.wallNs = onGrid;
        deadline.alignedAheadMs = double(aheadNs) / 1e6;
    }
    return deadline;
}

bool SyncMirror::interceptTransport(const OSCCommand& command) {
    const std::string text = relayCommandText(command);
    // Has to come before the role and link tests: a command that deliverScheduled is running would
    // otherwise be sent to the Backup a second time.
    if (executingScheduled_) {
        log::line("SYNC-RELAY", "pass-through (scheduled re-entry): " + text);
        return false;
    }
    if (!isPrimary() || !linkIsConnected()) return false;
    if (!services_.engine->peerMirroring()) {
        log::line("SYNC-RELAY", "not relaying " + text + " — backup not mirroring");
        return false;
    }
    const QString localKind = services_.engine->localOutputKind();
    const QString& peerKind = services_.engine->peerOutputKind();
    // A peer that has not named its output kind counts as matching.
    const bool parity = peerKind.isEmpty() || peerKind == localKind;
    // A device output always fires on the common deadline.
    const bool firing = services_.settings->syncFiringEnabled.value() || localKind == QLatin1String("aja") ||
                        localKind == QLatin1String("bmd");

    // A configured delay wins over firing and parity. The Primary then runs the command at once,
    // since only the Backup is meant to lag.
    const double delaySec = services_.settings->syncBackupDelaySec.value();
    if (delaySec > 0) {
        log::line("SYNC-RELAY", "sent " + text + log::format(" — delayed follow, backup runs %.1f s behind", delaySec));
        sendDelayedFollow(command, delaySec);
        return false;
    }
    if (!firing || !parity) {
        log::line("SYNC-RELAY", "sent " + text +
                                    log::format(" best-effort (firing %s, parity %s)", firing ? "on" : "OFF",
                                                parity ? "ok" : "MISMATCH"));
        // Carries no instant, so there is no common deadline; the local command runs straight away
        // through the caller.
        sendRelay(relayOf(command));
        return false;
    }
    return relayScheduled(command);
}

// Sends the command with a common instant and arranges the local run for it, either through a gate
// or by a timer. It returns true on each path, so the caller must not run the command again.
bool SyncMirror::relayScheduled(const OSCCommand& command) {
    const bool isPlay = command.kind() == Case::play;
    double leadMs = services_.settings->syncLeadMs.value();
    if (isPlay) {
        if (SyncLinkRules::peerTakesPlayHandshake(services_.engine->peerBuild())) {
            // Goes before the delivery because it sets the hold that the local play needs and
            // describes the clip loaded before that play.
            startHandshakePlay();
            // The local play cues and holds until the handshake fires.
            deliverScheduled(command);
            return true;
        }
        // A configured lead of 200 ms is raised to 800 for a play, while 1000 stays as it is.
        leadMs = std::max(leadMs, kPlayLeadMs);
    } else {
        // A pause or seek replaces a play still waiting for its handshake; otherwise the fallback
        // could start playback after it.
        cancelPendingHandshake();
    }
    const Deadline deadline = alignedDeadline(leadMs);
    if (deadline.alignedAheadMs) {
        log::line("SYNC-RELAY", log::format("deadline frame-grid aligned (+%.1f ms)", *deadline.alignedAheadMs));
    }
    log::line("SYNC-RELAY", "sent " + relayCommandText(command) + log::format(", both fire in %.0f ms", leadMs));
    // Sent before the local delivery, which may change the loaded clip that the relay names.
    sendScheduled(command, deadline, leadMs);

    if (isPlay) {
        // The local play starts at the deadline through its start gate.
        pendingPlayGateNs_ = deadline.localNs;
        deliverScheduled(command);
    } else if (isSeekLike(command) && services_.engine->providers().isPlaying()) {
        // Playback goes on; the frame after the seek waits for the deadline.
        pendingSeekGateNs_ = deadline.localNs;
        deliverScheduled(command);
    } else {
        // No gate applies here, so the command itself waits for the instant. No clip is loaded
        // first, as the Primary is already on its own.
        scheduleDelivery(deadline.localNs, command, std::nullopt);
    }
    return true;
}

// Only informs the Backup, stamped with the present instant; nothing is delivered locally.
void SyncMirror::relayDirect(const OSCCommand& command) {
    if (!relayIsOpen()) return;
    log::line("SYNC-RELAY", "sent " + relayCommandText(command) + " direct (live local action)");
    SyncMessage::Relay relay = relayOf(command);
    relay.atPrimaryNs = services_.time.localNowNs();
    sendRelay(std::move(relay));
}

// Sends the play for a resume that the caller carries out itself. It takes the same choices as a
// normal play, delay first, then handshake, then deadline, but delivers nothing here.
void SyncMirror::relayGatedPlayForLocalResume() {
    if (!relayIsOpen()) return;
    if (services_.settings->syncBackupDelaySec.value() > 0) {
        log::line("SYNC-RELAY", "sent play (scrub resume) — delayed follow");
        sendDelayedFollow(playCommand(), services_.settings->syncBackupDelaySec.value());
        return;
    }
    // A handshake begun 1.2 s ago already covers this resume. From 1.5 s on a new play is sent,
    // and starting it cancels the old handshake.
    if (handshake_ && uptimeSec() - handshake_->startedAt < kResumeRidesHandshakeSec) {
        log::line("SYNC-RELAY", log::format("scrub resume rides handshake #%lld — no second play",
                                            static_cast<long long>(handshake_->id)));
        return;
    }
    if (SyncLinkRules::peerTakesPlayHandshake(services_.engine->peerBuild())) {
        // The local resume is the caller's.
        startHandshakePlay();
        return;
    }
    const double leadMs = std::max(services_.settings->syncLeadMs.value(), kPlayLeadMs);
    const Deadline deadline = alignedDeadline(leadMs);
    log::line("SYNC-RELAY", log::format("sent play (scrub resume), gated in %.0f ms", leadMs));
    sendScheduled(playCommand(), deadline, leadMs);
    // Left for the caller's own resume, so that it starts at the instant sent to the Backup.
    pendingPlayGateNs_ = deadline.localNs;
}

void SyncMirror::scheduleDelivery(std::int64_t atLocalNs, const OSCCommand& command, std::optional<qint64> loadFirst) {
    // The command and row are captured by value because the task runs after this call has
    // returned, and the guarded pointer covers a mirror destroyed before then.
    services_.time.scheduleAt(atLocalNs, [self = QPointer<SyncMirror>(this), atLocalNs, command, loadFirst] {
        if (!self) return;
        // Both machines run it at this instant, but each opens a clip it cues in its own
        // time: the clip's picture lands a fixed time after the instant on both.
        self->pendingCueLandingNs_ = atLocalNs;
        self->deliverRelayed(command, loadFirst);
        // The landing instant holds for this delivery only; a clip cued later must not inherit it.
        // Zero means none is set.
        self->pendingCueLandingNs_ = 0;
    });
}

// When loadFirst names a row, that row is loaded before the command, so a seek or play acts on the
// Primary's clip and not on whatever is loaded here.
void SyncMirror::deliverRelayed(const OSCCommand& command, std::optional<qint64> loadFirst) {
    if (loadFirst) {
        log::line("SYNC-RELAY",
                  log::format("clip mismatch — loading clip %lld before ", static_cast<long long>(*loadFirst)) +
                      relayCommandText(command));
        deliverScheduled(OSCCommand::withInteger(Case::loadIndex, *loadFirst));
        // Read after the load has been delivered. If following is blocked, the command is dropped
        // so that it does not act on the wrong clip.
        if (followBlocked_) {
            log::line("SYNC-RELAY", relayCommandText(command) + " skipped — " +
                                        log::outsideText(followBlocked_->toStdString()) + " is offline here");
            return;
        }
    }
    deliverScheduled(command);
}

void SyncMirror::deliverScheduled(const OSCCommand& command) {
    if (!relayDelivery_) log::line("SYNC-RELAY", "ERROR: no delivery handler — " + relayCommandText(command) + " LOST");
    lastRelayDeliveredAt_ = uptimeSec();
    // startCut compares this count to learn whether another command ran while its cut was waiting.
    // It rises with each delivery, so a load followed by its command counts as two.
    ++deliveryCount_;
    // A delivery may deliver again (a load before its command): the outer one still runs.
    const bool outer = std::exchange(executingScheduled_, true);
    if (relayDelivery_) relayDelivery_(command);
    executingScheduled_ = outer;
}

}  // namespace orvelo
