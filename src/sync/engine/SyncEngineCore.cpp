/*
 * Turns a setting (enabled or not, and on which interface) into a running or stopped link: it
 * reads the pairing record, opens the TCP listener, advertises its port, browses for peers and, on
 * a paired Primary, dials. A change of setting stops all of this and starts it again in
 * configure(). The listener has to be open before advertise() can read its port. Discovery answers
 * through callbacks, and its results lead to a dial only while the state is searching. Helpers
 * that change the state or the pairing also report the change to the outbox, so the two stay in
 * step.
 */
#include "sync/engine/SyncEngineCore.h"

#include "sync/engine/SyncEngineOutbox.h"
#include "sync/engine/SyncLocalProviders.h"
#include "sync/engine/SyncLog.h"
#include "sync/pairing/SyncPairingStore.h"
#include "sync/wire/SyncWire.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvelo {

// The timers and the lobby take their scheduler from the member services_, because the parameter
// has already been moved from. This relies on services_ being declared before them in the class.
SyncEngineCore::SyncEngineCore(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), heartbeatTimer_(services_.scheduler),
      dialWatchdog_(services_.scheduler), inboundWatchdog_(services_.scheduler),
      pairingAnswerDeadline_(services_.scheduler), lostGraceTask_(services_.scheduler),
      reconnectTimer_(services_.scheduler), unpairDelay_(services_.scheduler),
      lobby_(*this, services_.clock, services_.scheduler,
             [this](QTcpSocket* socket, SyncWire* wire, const SyncMessage& message, bool authenticated) {
                 inboundSpoke(socket, wire, message, authenticated);
             }) {
    // These callbacks capture this, which is why the destructor puts empty ones in their place.
    services_.discovery.setCallbacks({
        [this](const std::vector<SyncBrowseResult>& results) { browseResults(results); },
        [this](SyncDiscovery::BrowserState state, const QString& description) { browserState(state, description); },
        // The discovery layer says itself, once, why it could not advertise.
        {},
    });
}

// The lobby and the connection go while the timers and services are still alive. Discovery is only
// held by reference and may outlive this object, so it must not keep callbacks into it.
SyncEngineCore::~SyncEngineCore() {
    lobby_.clear();
    teardownConnection();
    services_.discovery.setCallbacks({});
}

void SyncEngineCore::configure(bool enabled, const QString& interfaceName) {
    // An unchanged setting must not drop a working link. A first call with false and an empty name
    // equals the initial values and returns here too, before the pairing file is read.
    if (enabled == enabled_ && interfaceName == interfaceName_) return;
    enabled_ = enabled;
    interfaceName_ = interfaceName;
    lostGraceTask_.cancel();
    reconnectTimer_.cancel();

    // The record is read before anything restarts, since its role decides below whether to browse
    // and dial, and what advertise() announces.
    SyncPairingStore::Reading reading = services_.store.read();
    setPairingQ(std::move(reading.pairing));
    notePairingFile(reading.problem);

    // All that was tied to the old interface ends here. Emptying lastResults_ also keeps
    // beginPairing() from dialling a candidate seen before the change.
    teardownConnection();
    lobby_.clear();
    stopListener();
    services_.discovery.stopBrowsing();
    lastResults_.clear();
    services_.outbox.publishCandidates({});

    if (enabled_) {
        // The state becomes searching before the browser starts, because browseResults() dials in
        // no other state. A paired Backup does not browse here; it listens for its Primary.
        startListener(true);
        publishState(SyncLinkState::searching);
        if (!pairingQ_ || pairingQ_->role == SyncRole::primary) startBrowser();
        if (isPairedAs(SyncRole::primary)) dialBestKnown();
    } else {
        lostPeerQ_.reset();
        services_.outbox.publishLostPeer(std::nullopt);
        publishState(SyncLinkState::disabled);
    }
}

void SyncEngineCore::clearLostNotice() {
    lostPeerQ_.reset();
    services_.outbox.publishLostNotice(std::nullopt);
    services_.outbox.publishLostPeer(std::nullopt);
}

void SyncEngineCore::publishState(SyncLinkState state) {
    stateQ_ = state;
    services_.outbox.publishState(state);
}

// Changes the record in memory and reports it. Saving to or clearing the store is left to the
// caller.
void SyncEngineCore::setPairingQ(std::optional<SyncPairing> pairing) {
    pairingQ_ = std::move(pairing);
    services_.outbox.publishPairing(pairingQ_);
}

void SyncEngineCore::publishError(const QString& text) {
    synclog::warning(text);
    services_.outbox.publishError(text);
}

QString SyncEngineCore::localMachineID() const { return services_.store.localMachineID(); }

// Gives the first IPv4 address of the named interface. An empty name, an interface that is missing
// or down, or one without IPv4 gives none, and startListener() then listens on every IPv4 address.
std::optional<QHostAddress> SyncEngineCore::pinnedAddress() const {
    if (interfaceName_.isEmpty()) return std::nullopt;
    const QNetworkInterface pinned = QNetworkInterface::interfaceFromName(interfaceName_);
    if (!pinned.isValid() || !pinned.flags().testFlag(QNetworkInterface::IsUp)) return std::nullopt;
    for (const QNetworkAddressEntry& entry : pinned.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip();
    return std::nullopt;
}

// Tries up to three ports in turn: the fixed one, the one remembered from last time, then
// whichever the system gives. The caller must have stopped an earlier listener, since listener_ is
// simply overwritten.
void SyncEngineCore::startListener(bool allowFixedPort) {
    auto* listener = new QTcpServer(this);
    listener->setProxy(QNetworkProxy::NoProxy);
    const QHostAddress address = pinnedAddress().value_or(QHostAddress(QHostAddress::AnyIPv4));
    bool listening = false;
    if (allowFixedPort) {
        listening = listener->listen(address, services_.fixedPort);
        // The port is taken (a second copy on this machine, another program): the peer finds
        // another one by discovery.
        if (!listening) synclog::info(QStringLiteral("port %1 taken — retrying ephemeral").arg(services_.fixedPort));
    }
    // Where no discovery runs, a paired Primary redials only the address it last reached: a
    // restarted copy takes the port it had before, when that is free, to be found there.
    const std::optional<quint16> previous = services_.store.lastListenPort();
    // A remembered port equal to the fixed one is skipped: it was either just tried or ruled out
    // by the caller.
    if (!listening && previous && *previous != services_.fixedPort) {
        listening = listener->listen(address, *previous);
        if (!listening)
            synclog::info(QStringLiteral("port %1, which this copy had before, is taken too — a paired Primary finds "
                                         "the new one only by discovery or a new pairing")
                              .arg(*previous));
    }
    // Port 0 asks the system for a free port, so this fails only for reasons other than a taken
    // port.
    if (!listening) listening = listener->listen(address, 0);
    if (!listening) {
        publishError(QStringLiteral("Could not open sync listener: ") + listener->errorString());
        delete listener;
        return;
    }
    // Set only once listening has succeeded, so a listener_ that is not null has a port for
    // advertise() to read.
    listener_ = listener;
    connect(listener, &QTcpServer::pendingConnectionAvailable, this, &SyncEngineCore::acceptPending);
    connect(listener, &QTcpServer::acceptError, this, [this, listener] {
        // An error from a listener that has since been stopped or replaced must not stop the
        // present one.
        if (listener != listener_) return;
        const QString description = listener->errorString();
        stopListener();
        publishError(QStringLiteral("listener failed: ") + description);
    });
    // serverPort() is the port really in use, also when 0 was asked for. Remembering it lets the
    // next start try the same one.
    services_.outbox.publishLocalPort(listener->serverPort());
    services_.store.rememberListenPort(listener->serverPort());
    advertise();
}

// May be called with no listener. The deletion is deferred because the call can come from the
// listener's own acceptError signal.
void SyncEngineCore::stopListener() {
    services_.discovery.stopAdvertising();
    if (!listener_) return;
    listener_->close();
    listener_->deleteLater();
    listener_ = nullptr;
    services_.outbox.publishLocalPort(0);
}

void SyncEngineCore::advertise() {
    const QString role = pairingQ_ ? rawValue(pairingQ_->role) : QStringLiteral("unpaired");
    services_.discovery.advertise(services_.advertisedName, listener_->serverPort(),
                                  {
                                      {QStringLiteral("name"), services_.advertisedName},
                                      {QStringLiteral("build"), services_.buildText},
                                      {QStringLiteral("proto"), QString::number(SyncLinkRules::kProto)},
                                      {QStringLiteral("id"), localMachineID()},
                                      {QStringLiteral("role"), role},
                                  },
                                  interfaceName_);
}

void SyncEngineCore::startBrowser() {
    // Callers need not check whether browsing is on. A new interface therefore takes effect only
    // after stopBrowsing(), which configure() calls first.
    if (services_.discovery.isBrowsing()) return;
    services_.discovery.startBrowsing(interfaceName_);
}

void SyncEngineCore::browserState(SyncDiscovery::BrowserState state, const QString& description) {
    switch (state) {
    case SyncDiscovery::BrowserState::failed: publishError(QStringLiteral("browse failed: ") + description); break;
    case SyncDiscovery::BrowserState::waiting:
        // Here this means no discovery service to reach: the local network is as good as
        // closed to discovery, which the page's header says until the browser is ready.
        services_.outbox.publishDenied(true);
        publishError(
            QStringLiteral("Discovery is off: %1. Type the other machine's address to pair.").arg(description));
        break;
    case SyncDiscovery::BrowserState::ready: services_.outbox.publishDenied(false); break;
    }
}

// Each call replaces the whole list. The raw results are kept beside the published candidates
// because beginPairing() looks up the host and port in them.
void SyncEngineCore::browseResults(const std::vector<SyncBrowseResult>& results) {
    lastResults_ = results;
    services_.outbox.publishCandidates(SyncLinkRules::candidatesFrom(results, localMachineID()));
    // A link that is connecting or connected is left alone when further results arrive. The role
    // check also guarantees that pairingQ_ holds a record below.
    if (!isPairedAs(SyncRole::primary) || stateQ_ != SyncLinkState::searching) return;
    if (const auto peer = SyncLinkRules::peerResult(results, *pairingQ_, localMachineID()))
        openConnection(peer->host, peer->port, false, pairingQ_->peerName);
}

}  // namespace orvelo
