// The sync engine's hello, heartbeat and dispatch of inbound messages.

#include "sync/engine/SyncEngineCore.h"
#include "sync/engine/SyncEngineOutbox.h"
#include "sync/engine/SyncLocalProviders.h"
#include "sync/engine/SyncLog.h"
#include "sync/wire/SyncWire.h"

namespace orvelo {

void SyncEngineCore::send(const SyncMessage& message) {
    const bool linkUp = stateQ_ == SyncLinkState::connecting || stateQ_ == SyncLinkState::connected;
    // Nothing waits for a later link: a message sent while there is none is lost.
    if (linkUp && wire_) wire_->send(message);
}

// A peer that is already connected takes this as a repeat: its handleHello() applies the new
// values and returns without restarting heartbeats.
void SyncEngineCore::reannounceHello() {
    if (stateQ_ == SyncLinkState::connecting || stateQ_ == SyncLinkState::connected) sendHello();
}

// Needs a pairing record, so completePairing() sets that first. A clock port of 0 means there is
// none and the field is left out; an empty version goes out as "?".
void SyncEngineCore::sendHello() {
    if (!pairingQ_ || !wire_) return;
    const quint16 clockPort = services_.providers.clockPort();
    wire_->send({SyncMessage::Hello{
        SyncLinkRules::kProto,
        SyncLinkRules::kMinProto,
        services_.buildNumber,
        services_.appVersion.isEmpty() ? QStringLiteral("?") : services_.appVersion,
        pairingQ_->role,
        services_.advertisedName,
        pairingQ_->localID,
        pairingQ_->roleEpoch,
        services_.providers.outputKind(),
        std::nullopt,
        clockPort != 0 ? std::optional<quint16>(clockPort) : std::nullopt,
    }});
}

// The first accepted hello turns a connecting link into a connected one, and later ones only
// refresh the peer's data. A refused hello drops the connection and returns to searching, but
// keeps the pairing.
void SyncEngineCore::handleHello(const SyncMessage::Hello& hello) {
    if (!pairingQ_) return;
    if (const auto refusal = SyncLinkRules::helloRefusal(hello, pairingQ_->role)) {
        publishError(*refusal);
        teardownConnection();
        publishState(SyncLinkState::searching);
        return;
    }
    const bool wasConnected = stateQ_ == SyncLinkState::connected;
    peerBuild_ = hello.build;
    services_.outbox.applyHello(hello, wasConnected);
    rememberEndpoint();
    // Set before the heartbeats start, so that silence is counted from this hello. A time left
    // from an earlier link could close the new one at its first tick.
    lastPeerBeat_ = services_.clock.now();
    if (wasConnected) return;

    lostGraceTask_.cancel();
    services_.outbox.publishLostNotice(std::nullopt);
    // The answer goes out only while connecting, which ends the exchange: if A greets, B answers
    // and is connected; A answers that once, and B, now connected, stays quiet.
    if (stateQ_ == SyncLinkState::connecting) sendHello();
    startHeartbeats();
    dialWatchdog_.cancel();
    inboundWatchdog_.cancel();
    publishState(SyncLinkState::connected);
    // Whoever still waits to speak would only be turned away now.
    lobby_.clear();
    services_.providers.connected();
}

// Restarts the grid that heartbeatTick() aims at: tick n is due at heartbeatStart_ plus n periods,
// the first one a full period from now.
void SyncEngineCore::startHeartbeats() {
    heartbeatStart_ = services_.clock.now();
    heartbeatsSent_ = 0;
    const auto firstDelay = std::chrono::duration_cast<std::chrono::milliseconds>(SyncLinkRules::kHeartbeatPeriod);
    heartbeatTimer_.start(firstDelay, [this] { heartbeatTick(); });
}

void SyncEngineCore::heartbeatTick() {
    ++heartbeatsSent_;
    // Each tick is aimed at its own instant on the period's grid, so that late ticks do not
    // push the ones after them.
    const auto due = heartbeatStart_ + (heartbeatsSent_ + 1) * SyncLinkRules::kHeartbeatPeriod;
    // With a period of 1000 ms, say, a first tick that runs at 1030 ms aims at 2000 ms and waits
    // 970 ms. Rounding up avoids waking just before the due time, and a tick already overdue waits
    // 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - services_.clock.now());
    // Armed before the checks below, so that nothing starts the timer again after linkClosed().
    heartbeatTimer_.start(std::max(wait, std::chrono::milliseconds(0)), [this] { heartbeatTick(); });

    if (!pairingQ_ || stateQ_ != SyncLinkState::connected) return;
    if (wire_) sendHeartbeat();
    // Heartbeats and accepted hellos renew lastPeerBeat_; messages passed on to the owner do not.
    // A silence of exactly the limit is still tolerated.
    if (services_.clock.now() - lastPeerBeat_ > SyncLinkRules::kHeartbeatSilenceLimit)
        linkClosed(QStringLiteral("heartbeats stopped"));
}

// The caller has checked pairingQ_ and wire_. The output kind is read once, so that the snapshot
// belongs to the same kind the message names. Only a Backup reports mirroring and settings, and
// only a Primary reports the delay.
void SyncEngineCore::sendHeartbeat() {
    const SyncLocalProviders& providers = services_.providers;
    const bool isBackup = pairingQ_->role == SyncRole::backup;
    const QString outputKind = providers.outputKind();
    SyncMessage::Heartbeat heartbeat;
    heartbeat.role = pairingQ_->role;
    heartbeat.outputKind = outputKind;
    heartbeat.projRev = providers.projectRev();
    heartbeat.isPlaying = providers.isPlaying();
    heartbeat.genlock = providers.genlock();
    heartbeat.output = providers.outputSnapshot(outputKind);
    if (isBackup) {
        heartbeat.mirroring = providers.mirroring();
        const SettingsWireStatus status = providers.settingsWireStatus();
        heartbeat.settingsOverrides = status.overrides;
        heartbeat.settingsAttention = status.attention;
    } else {
        heartbeat.behindSec = providers.backupDelaySec();
    }
    wire_->send({std::move(heartbeat)});
}

// Called with wire_ already set; each new wire needs its handlers installed anew.
void SyncEngineCore::installWireHandlers() {
    wire_->setOnMessage(
        [this](const SyncMessage& message, bool authenticated) { handleInbound(message, authenticated); });
    wire_->setOnClosed([this](const QString& reason) {
        // Later, on this thread: the wire may be inside its own read.
        QMetaObject::invokeMethod(
            this,
            [this, wire = wire_.data(), reason] {
                // By now another wire may have taken over, and the end of the old one must not
                // close the new link. The captured pointer is only compared, never followed, so it
                // does not matter if that wire has been deleted.
                if (wire == wire_) linkClosed(reason);
            },
            Qt::QueuedConnection);
    });
}

void SyncEngineCore::handleInbound(const SyncMessage& message, bool authenticated) {
    if (authenticated) {
        // One authenticated message marks the connection for good; a later unauthenticated one
        // does not take the mark back here.
        connectionAuthenticated_ = true;
        // The peer's operator accepted: only then does the peer speak under the new secret.
        if (pairingSession_ && pairingSession_->stage == PairingSession::Stage::awaitingPeerOperator)
            peerOperatorAccepted();
    }
    // Routing comes after the pairing is completed above. If the frame that proves acceptance is
    // itself a hello, handleHello() needs pairingQ_ to be set or it would ignore the message.
    switch (SyncLinkRules::routeInbound(message, authenticated)) {
    case SyncLinkRules::InboundRoute::unpairFromPeer:
        synclog::info(QStringLiteral("peer unpaired — unpairing this side too"));
        // Passing a notice makes unpairLocalQ() keep the old record as the lost peer, from which
        // rePair() can restore it.
        unpairLocalQ(QStringLiteral("Unpaired by ") + (pairingQ_ ? pairingQ_->peerName : QStringLiteral("peer")));
        break;
    case SyncLinkRules::InboundRoute::heartbeat:
        lastPeerBeat_ = services_.clock.now();
        services_.outbox.applyHeartbeat(std::get<SyncMessage::Heartbeat>(message.payload));
        break;
    case SyncLinkRules::InboundRoute::hello: handleHello(std::get<SyncMessage::Hello>(message.payload)); break;
    case SyncLinkRules::InboundRoute::pairing: handlePairMessage(message); break;
    case SyncLinkRules::InboundRoute::toOwner: services_.providers.deliver(message); break;
    case SyncLinkRules::InboundRoute::closeUnauthenticated:
        linkClosed(QStringLiteral("unauthenticated non-pairing frame"));
        break;
    }
}

}  // namespace orvelo
