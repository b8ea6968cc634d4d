#pragma once

// The Primary/Backup control link's working state and every step of its life: the listener
// and the discovery of peers, the one connection with its framed wire, the pairing exchange
// with the operator's confirmation, hello and heartbeat, the dispatch of messages, loss and
// reconnection. It lives on one thread (the engine's, or a test's) and every entry point must
// be called there; it tells the rest of the application through its outbox and reads this
// machine's state through the providers. Its timers run on the scheduler it is given, so a
// test steps them.
//
// Its implementation is split by concern: configuration and discovery here, connections in
// SyncEngineConnections.cpp, pairing in SyncEnginePairing.cpp, hello, heartbeat and dispatch
// in SyncEngineHello.cpp.

#include "core/AppTime.h"
#include "sync/discovery/SyncDiscovery.h"
#include "sync/engine/InboundLobby.h"
#include "sync/engine/PairingAttempts.h"
#include "sync/engine/ScheduledTask.h"
#include "sync/engine/SyncLinkRules.h"
#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"
#include "sync/model/SyncPeerCandidate.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace orvelo {

class SyncEngineOutbox;
class SyncLocalProviders;
class SyncPairingStore;
class SyncWire;

class SyncEngineCore : public QObject {
    Q_OBJECT
public:
    struct Services {
        SyncPairingStore& store;
        SyncDiscovery& discovery;
        Clock& clock;
        Scheduler& scheduler;
        SyncEngineOutbox& outbox;
        const SyncLocalProviders& providers;
        // The advertised name: host name and instance suffix.
        QString advertisedName;
        qint64 buildNumber = 0;
        QString buildText;   // the TXT "build"
        QString appVersion;  // the hello's "app"
        // The listener's preferred port; a test gives one of its own.
        quint16 fixedPort = SyncLinkRules::kFixedPort;
    };

    explicit SyncEngineCore(Services services, QObject* parent = nullptr);
    ~SyncEngineCore() override;

    void configure(bool enabled, const QString& interfaceName);
    void clearLostNotice();
    void send(const SyncMessage& message);
    void reannounceHello();
    void beginPairing(const SyncPeerCandidate& candidate);
    void beginPairing(const QString& host, quint16 port);
    void unpair();
    void rePair();
    void replaceUnreadablePairingFile();
    // The operator's answer to the pairing question with that token.
    void answerPairing(quint64 token, bool accepted);

    SyncLinkState state() const { return stateQ_; }
    const std::optional<SyncPairing>& pairing() const { return pairingQ_; }

private:
    struct PairingSession {
        enum class Stage {
            exchanging,
            awaitingOperator,      // this machine's operator is asked (responder)
            awaitingPeerOperator,  // the peer's operator is asked (initiator)
        };
        QByteArray privateKey;
        QByteArray localPub;
        std::optional<QByteArray> remotePub;
        std::optional<QByteArray> derivedSecret;
        bool isInitiator = false;
        QString candidateName;
        QString candidateID;
        Stage stage = Stage::exchanging;
        quint64 questionToken = 0;
        // The asking machine's address (responder), whose failed attempts make it wait.
        QString peerAddress{};
        bool accepted = false;
        // When the operator's answer is due, once someone is asked.
        std::chrono::nanoseconds answerDue{0};
    };

    // Configuration and discovery.
    void publishState(SyncLinkState state);
    void setPairingQ(std::optional<SyncPairing> pairing);
    void publishError(const QString& text);
    void startListener(bool allowFixedPort);
    void stopListener();
    void advertise();
    void startBrowser();
    void browseResults(const std::vector<SyncBrowseResult>& results);
    void browserState(SyncDiscovery::BrowserState state, const QString& description);
    // The pinned interface's IPv4 address; none when unpinned or not found.
    std::optional<QHostAddress> pinnedAddress() const;
    bool isPairedAs(SyncRole role) const { return pairingQ_ && pairingQ_->role == role; }
    QString localMachineID() const;

    // Connections.
    void dialBestKnown();
    void openConnection(const QString& host, quint16 port, bool forPairing, const QString& candidateName);
    void startDialWatchdog();
    void dialledConnectionReady(bool forPairing, const QString& candidateName);
    void acceptPending();
    void acceptInbound(QTcpSocket* socket);
    // The first message of a connection waiting in the lobby: it takes the link, or goes.
    void inboundSpoke(QTcpSocket* socket, SyncWire* wire, const SyncMessage& message, bool authenticated);
    void attachWire(QByteArray secret);
    QByteArray storedSecret() const;
    void rememberEndpoint();
    void teardownConnection();
    void linkClosed(const QString& reason);
    void startLossGrace(std::chrono::milliseconds delay);
    void lossGraceEnded();
    void scheduleReconnect();
    void reconnectDue();
    // The current connection proved itself: it authenticated, or reached the operator's
    // question, or this machine dialled it. A new inbound connection does not replace it.
    bool connectionIsTrusted() const;
    // A connection holds the link: it is connecting or connected.
    bool linkHeld() const;

    // Pairing.
    void startPairingExchange(const QString& candidateName);
    void handlePairMessage(const SyncMessage& message);
    void handlePairRequest(const SyncMessage::PairRequest& request);
    void handlePairResponse(const SyncMessage::PairResponse& response);
    void handlePairConfirm(const SyncMessage::PairConfirm& confirm);
    void askOperator();
    void peerOperatorAccepted();
    void completePairing(SyncRole role, const QByteArray& secret, const QString& peerName, const QString& peerID);
    void endPairingAttempt(const QString& error);
    void unpairLocalQ(const std::optional<QString>& notice);
    // Says once, in the log and on the page, that the pairing file cannot be read.
    void notePairingFile(const QString& problem);
    void clearPairingSession();
    SyncMessage::PairIntroduction introduction(const QByteArray& publicKey) const;
    // Why a pairing request from that address must wait now: a question already stands, or
    // the address failed too recently. None on a paired machine, whose wire refuses requests.
    std::optional<SyncMessage::PairWait> pairingWaitFor(const QString& address) const;
    // Tells the peer of the current connection, or of a new one, to wait, and closes it once
    // the message is out.
    void refuseCurrentConnection(const SyncMessage::PairWait& wait);
    void refuseWithWait(QTcpSocket* socket, SyncWire* wire, const SyncMessage::PairWait& wait);
    void handlePairWait(const SyncMessage::PairWait& wait);

    // Hello, heartbeat and dispatch.
    void sendHello();
    void handleHello(const SyncMessage::Hello& hello);
    void startHeartbeats();
    void heartbeatTick();
    void sendHeartbeat();
    void installWireHandlers();
    void handleInbound(const SyncMessage& message, bool authenticated);

    Services services_;

    std::optional<SyncPairing> pairingQ_;
    std::optional<SyncPairing> lostPeerQ_;
    SyncLinkState stateQ_ = SyncLinkState::disabled;
    bool enabled_ = false;
    QString interfaceName_;

    QTcpServer* listener_ = nullptr;
    QPointer<QTcpSocket> connection_;
    QPointer<SyncWire> wire_;
    bool connectionDialled_ = false;
    bool connectionAuthenticated_ = false;
    std::vector<SyncBrowseResult> lastResults_;

    std::chrono::nanoseconds lastPeerBeat_{0};
    std::chrono::nanoseconds heartbeatStart_{0};
    qint64 heartbeatsSent_ = 0;
    int reconnectAttempt_ = 0;
    // The peer's build from its hello, as the link's own gates read it.
    qint64 peerBuild_ = 0;
    std::optional<PairingSession> pairingSession_;
    quint64 lastQuestionToken_ = 0;
    PairingAttempts pairingAttempts_;
    // The pairing file cannot be read: it is kept until the operator agrees to replace it.
    QString pairingFileProblem_;
    bool pairingFileReplaceAllowed_ = false;

    ScheduledTask heartbeatTimer_;
    ScheduledTask dialWatchdog_;
    ScheduledTask inboundWatchdog_;
    ScheduledTask pairingAnswerDeadline_;
    ScheduledTask lostGraceTask_;
    ScheduledTask reconnectTimer_;
    ScheduledTask unpairDelay_;
    // Inbound connections that have not spoken yet; none of them is the link's.
    InboundLobby lobby_;
};

}  // namespace orvelo
