// The sync engine's connections: dialling, accepting, the watchdogs, tear-down, loss and
// reconnection.

#include "sync/crypto/HexText.h"
#include "sync/engine/SyncEngineCore.h"
#include "sync/engine/SyncEngineOutbox.h"
#include "sync/engine/SyncLocalProviders.h"
#include "sync/engine/SyncLog.h"
#include "sync/pairing/SyncPairingStore.h"
#include "sync/wire/SyncWire.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvelo {
namespace {

QString hostText(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

}  // namespace

void SyncEngineCore::dialBestKnown() {
    if (!isPairedAs(SyncRole::primary)) return;
    if (const auto peer = SyncLinkRules::peerResult(lastResults_, *pairingQ_, localMachineID())) {
        openConnection(peer->host, peer->port, false, pairingQ_->peerName);
        return;
    }
    if (!pairingQ_->lastEndpoint) return;
    if (const auto endpoint = SyncLinkRules::parseLastEndpoint(*pairingQ_->lastEndpoint))
        openConnection(endpoint->host, endpoint->port, false, pairingQ_->peerName);
}

void SyncEngineCore::openConnection(const QString& host, quint16 port, bool forPairing, const QString& candidateName) {
    teardownConnection();
    auto* socket = new QTcpSocket(this);
    connection_ = socket;
    connectionDialled_ = true;
    publishState(SyncLinkState::connecting);

    connect(socket, &QTcpSocket::connected, this, [this, socket, forPairing, candidateName] {
        if (socket != connection_) return;
        dialledConnectionReady(forPairing, candidateName);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
        // Once the wire runs it reports the socket's failures itself.
        if (socket != connection_ || wire_) return;
        linkClosed(QStringLiteral("connect failed: ") + socket->errorString());
    });
    // A direct link on the local network: never through a proxy the desktop may name.
    socket->setProxy(QNetworkProxy::NoProxy);
    if (const auto address = pinnedAddress()) socket->bind(*address);
    socket->connectToHost(host, port);

    startDialWatchdog();
}

void SyncEngineCore::startDialWatchdog() {
    // The whole way to connected: the TCP connect, any pairing exchange and the hellos. The
    // wait for an operator's answer has a limit of its own.
    dialWatchdog_.start(SyncLinkRules::kDialWatchdog, [this, socket = connection_.data()] {
        if (socket != connection_ || stateQ_ != SyncLinkState::connecting) return;
        if (pairingSession_ && pairingSession_->stage != PairingSession::Stage::exchanging) return;
        linkClosed(QStringLiteral("dial watchdog (5 s)"));
    });
}

void SyncEngineCore::dialledConnectionReady(bool forPairing, const QString& candidateName) {
    connection_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    reconnectAttempt_ = 0;
    attachWire(forPairing ? QByteArray() : storedSecret());
    rememberEndpoint();
    if (forPairing)
        startPairingExchange(candidateName);
    else
        sendHello();
}

void SyncEngineCore::acceptPending() {
    while (listener_ && listener_->hasPendingConnections())
        if (QTcpSocket* socket = listener_->nextPendingConnection()) acceptInbound(socket);
}

void SyncEngineCore::acceptInbound(QTcpSocket* socket) {
    // An unpaired machine takes one pairing at a time, and none from an address while its
    // failed attempts make it wait: the dialler is told why and for how long.
    if (const auto wait = pairingWaitFor(PairingAttempts::keyOf(socket->peerAddress()))) {
        refuseWithWait(socket, nullptr, *wait);
        return;
    }
    // A connection that proved itself keeps the link; anything new would only be turned away.
    if (linkHeld() && connectionIsTrusted()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    lobby_.admit(socket, storedSecret());
}

void SyncEngineCore::inboundSpoke(QTcpSocket* socket, SyncWire* wire, const SyncMessage& message, bool authenticated) {
    const SyncLinkRules::InboundRoute route = SyncLinkRules::routeInbound(message, authenticated);
    // Its wire was keyed as it arrived: a pairing made or dropped since leaves it speaking
    // under a secret the link no longer holds.
    if (wire->secret() != storedSecret() ||
        SyncLinkRules::judgeFirstMessage(route, linkHeld(), connectionIsTrusted()) ==
            SyncLinkRules::InboundFirstMessage::turnAway) {
        lobby_.turnAway(socket);
        return;
    }
    lobby_.takeOver(socket);
    teardownConnection();
    connection_ = socket;
    connectionDialled_ = false;
    wire_ = wire;
    installWireHandlers();
    publishState(SyncLinkState::connecting);
    inboundWatchdog_.start(SyncLinkRules::kInboundHandshakeLimit, [this, socket] {
        if (socket != connection_ || stateQ_ != SyncLinkState::connecting || connectionIsTrusted()) return;
        linkClosed(QStringLiteral("inbound connection did not complete its handshake in 5 s"));
    });
    handleInbound(message, authenticated);
}

bool SyncEngineCore::connectionIsTrusted() const {
    return connectionDialled_ || connectionAuthenticated_ ||
           (pairingSession_ && pairingSession_->stage != PairingSession::Stage::exchanging);
}

bool SyncEngineCore::linkHeld() const {
    return connection_ && (stateQ_ == SyncLinkState::connecting || stateQ_ == SyncLinkState::connected);
}

QByteArray SyncEngineCore::storedSecret() const {
    if (!pairingQ_) return {};
    // A malformed text gives no secret: the peer's authenticated frames then close the link.
    return bytesFromHexString(pairingQ_->secretHex).value_or(QByteArray());
}

void SyncEngineCore::attachWire(QByteArray secret) {
    auto* wire = new SyncWire(connection_, std::move(secret), this);
    wire_ = wire;
    installWireHandlers();
    wire->start();
}

void SyncEngineCore::rememberEndpoint() {
    if (!pairingQ_ || !connection_) return;
    SyncPairing updated = *pairingQ_;
    updated.lastEndpoint = SyncLinkRules::endpointText(hostText(connection_->peerAddress()), connection_->peerPort());
    setPairingQ(updated);
    services_.store.save(updated);
}

void SyncEngineCore::teardownConnection() {
    heartbeatTimer_.cancel();
    dialWatchdog_.cancel();
    inboundWatchdog_.cancel();
    if (wire_) {
        wire_->setOnMessage({});
        wire_->setOnClosed({});
        wire_->deleteLater();
        wire_ = nullptr;
    }
    if (connection_) {
        connection_->disconnect(this);
        connection_->abort();
        connection_->deleteLater();
        connection_ = nullptr;
    }
    connectionDialled_ = false;
    connectionAuthenticated_ = false;
    clearPairingSession();
}

void SyncEngineCore::linkClosed(const QString& reason) {
    const SyncLinkState previous = stateQ_;
    const bool awaitingPeerOperator =
        pairingSession_ && pairingSession_->stage == PairingSession::Stage::awaitingPeerOperator;
    const QString pairingPeer = pairingSession_ ? pairingSession_->candidateName : QString();
    teardownConnection();
    if (!enabled_) {
        publishState(SyncLinkState::disabled);
        return;
    }
    if (awaitingPeerOperator)
        publishError(QStringLiteral("'%1' did not accept the pairing (declined, not answered, or the connection "
                                    "dropped). Try again.")
                         .arg(pairingPeer));
    if (previous == SyncLinkState::connected) {
        synclog::info(QStringLiteral("link lost: ") + synclog::fromPeer(reason));
        services_.outbox.peerStoppedMirroring();
        publishState(SyncLinkState::lost);
        services_.providers.lost();
        startLossGrace(SyncLinkRules::kLossGrace);
    } else {
        publishState(SyncLinkState::searching);
    }
    scheduleReconnect();
}

void SyncEngineCore::startLossGrace(std::chrono::milliseconds delay) {
    lostGraceTask_.start(delay, [this] { lossGraceEnded(); });
}

void SyncEngineCore::lossGraceEnded() {
    if (!pairingQ_) return;
    // Only a handshake of a connection that proved itself, or that this machine dialled, may
    // hold the notice back: a stranger's could do so for ever.
    if (stateQ_ == SyncLinkState::connecting && connectionIsTrusted()) {
        synclog::info(QStringLiteral("loss grace expired mid-handshake — extending 5 s"));
        startLossGrace(SyncLinkRules::kLossGraceExtension);
        return;
    }
    if (stateQ_ == SyncLinkState::connected) return;
    // An outage is not an unpair: the pairing and its secret stay, and the link keeps trying.
    synclog::info(QStringLiteral("peer did not return — still paired, waiting for it"));
    services_.outbox.publishLostNotice(pairingQ_->peerName +
                                       QStringLiteral(" lost — still paired, reconnecting when it returns"));
}

void SyncEngineCore::scheduleReconnect() {
    if (!enabled_ || !pairingQ_) return;
    ++reconnectAttempt_;
    reconnectTimer_.start(SyncLinkRules::reconnectDelay(reconnectAttempt_), [this] { reconnectDue(); });
}

void SyncEngineCore::reconnectDue() {
    if (!enabled_ || !isPairedAs(SyncRole::primary) || stateQ_ == SyncLinkState::connected) return;
    // A handshake holds the link: look again later, since not every way out of it (an
    // operator's question that runs out, say) redials.
    if (stateQ_ == SyncLinkState::connecting) {
        reconnectTimer_.start(SyncLinkRules::reconnectDelay(reconnectAttempt_), [this] { reconnectDue(); });
        return;
    }
    startBrowser();
    dialBestKnown();
}

}  // namespace orvelo
