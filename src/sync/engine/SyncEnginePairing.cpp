// The sync engine's pairing: the key exchange, the operators' comparison of the code, the
// record's completion, unpairing and re-pairing.

#include "sync/crypto/HexText.h"
#include "sync/crypto/SyncCrypto.h"
#include "sync/engine/SyncEngineCore.h"
#include "sync/engine/SyncEngineOutbox.h"
#include "sync/engine/SyncLog.h"
#include "sync/pairing/SyncPairingStore.h"
#include "sync/wire/SyncWire.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace orvelo {
namespace {
// How long a turned-away connection may take to read why before it is closed regardless.
constexpr auto kRefusalLinger = std::chrono::seconds(2);

// Rounds up and never goes below 1: 1.2 s becomes 2, and a wait that is zero or already past
// becomes 1, so that a peer told to wait is never given zero seconds.
qint64 wholeSecondsOf(std::chrono::nanoseconds wait) {
    return std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(wait).count());
}

const QString kReplaceFirst = QStringLiteral(
    "This machine's pairing file cannot be read. Agree to replace it on the Backup page, then pair again.");
}  // namespace

// The candidate's id is looked up in the newest browse results, which supply the host and port to
// dial.
void SyncEngineCore::beginPairing(const SyncPeerCandidate& candidate) {
    if (!enabled_) return;
    // While the pairing file cannot be read, a new pairing would replace it, so dialling waits for
    // the operator's agreement given through replaceUnreadablePairingFile().
    if (!pairingFileProblem_.isEmpty() && !pairingFileReplaceAllowed_) {
        publishError(kReplaceFirst);
        return;
    }
    const auto found = std::find_if(lastResults_.begin(), lastResults_.end(), [&](const SyncBrowseResult& result) {
        return result.endpointDescription == candidate.id;
    });
    if (found == lastResults_.end()) {
        publishError(QStringLiteral("Peer disappeared — refresh and try again."));
        return;
    }
    openConnection(found->host, found->port, true, candidate.name);
}

// Pairs with a typed address, for when discovery does not show the peer. Port 0 or a blank host is
// ignored without an error. The host stands in as the peer's name until its response brings the
// real one.
void SyncEngineCore::beginPairing(const QString& host, quint16 port) {
    if (!enabled_ || port == 0 || host.trimmed().isEmpty()) return;
    if (!pairingFileProblem_.isEmpty() && !pairingFileReplaceAllowed_) {
        publishError(kReplaceFirst);
        return;
    }
    openConnection(host.trimmed(), port, true, host.trimmed());
}

SyncMessage::PairIntroduction SyncEngineCore::introduction(const QByteArray& publicKey) const {
    return {services_.advertisedName, services_.buildNumber, localMachineID(), hexString(publicKey)};
}

// Opens the asking side of the exchange with a fresh key pair. The steps are request, response,
// confirm, the question to the other operator, and finally the first authenticated frame from the
// peer, which completes the pairing here. The asking machine becomes Primary and the answering one
// Backup.
void SyncEngineCore::startPairingExchange(const QString& candidateName) {
    const SyncCrypto::KeyPair keys = SyncCrypto::generateKeyPair();
    pairingSession_ =
        PairingSession{keys.privateKey, keys.publicKey, std::nullopt, std::nullopt, true, candidateName, QString()};
    if (wire_) wire_->send({SyncMessage::PairRequest{introduction(keys.publicKey)}});
}

void SyncEngineCore::handlePairMessage(const SyncMessage& message) {
    if (const auto* request = std::get_if<SyncMessage::PairRequest>(&message.payload))
        handlePairRequest(*request);
    else if (const auto* response = std::get_if<SyncMessage::PairResponse>(&message.payload))
        handlePairResponse(*response);
    else if (const auto* confirm = std::get_if<SyncMessage::PairConfirm>(&message.payload))
        handlePairConfirm(*confirm);
    else if (const auto* wait = std::get_if<SyncMessage::PairWait>(&message.payload))
        handlePairWait(*wait);
}

// The answering side's first step: it derives the secret at once and keeps it in the session, but
// the wire takes it only after the operator has accepted.
void SyncEngineCore::handlePairRequest(const SyncMessage::PairRequest& request) {
    // A machine being asked already (its operator has the question) hears no second request.
    if (pairingSession_ && pairingSession_->stage != PairingSession::Stage::exchanging) return;
    const QString address = connection_ ? PairingAttempts::keyOf(connection_->peerAddress()) : QString();
    // Another request on the same connection ends the one before it as failed.
    clearPairingSession();
    // Ending the earlier session just above may have counted as a failure for this address, so a
    // repeated request can run into a wait of its own making.
    if (const auto wait = pairingWaitFor(address)) {
        refuseCurrentConnection(*wait);
        return;
    }
    const SyncCrypto::KeyPair keys = SyncCrypto::generateKeyPair();
    // Text that is not hex and a key that the agreement rejects both end as no shared secret.
    const auto remotePub = bytesFromHexString(request.pubKeyHex);
    const auto shared = remotePub ? SyncCrypto::agree(keys.privateKey, *remotePub) : std::nullopt;
    if (!shared) {
        // Counted here directly, because no session exists yet for clearPairingSession() to count.
        pairingAttempts_.failed(address, services_.clock.now());
        return;
    }
    // The fields go in the order of declaration: both keys and the secret are known from the start
    // on this side, and false marks it as the answering one.
    pairingSession_ = PairingSession{keys.privateKey, keys.publicKey, *remotePub,    SyncCrypto::deriveSecret(*shared),
                                     false,           request.name,   request.peerID};
    pairingSession_->peerAddress = address;
    if (wire_) wire_->send({SyncMessage::PairResponse{introduction(keys.publicKey)}});
    publishState(SyncLinkState::connecting);
}

// Accepted only as the answer to a request of this machine that is still open. The stage moves on
// below, so a second response is ignored. A key that cannot be used leaves the session as it is.
void SyncEngineCore::handlePairResponse(const SyncMessage::PairResponse& response) {
    if (!pairingSession_ || !pairingSession_->isInitiator ||
        pairingSession_->stage != PairingSession::Stage::exchanging)
        return;
    const auto remotePub = bytesFromHexString(response.pubKeyHex);
    if (!remotePub) return;
    const auto shared = SyncCrypto::agree(pairingSession_->privateKey, *remotePub);
    if (!shared) return;
    const QByteArray secret = SyncCrypto::deriveSecret(*shared);
    // The asking machine's key comes first and the answering one's second. handlePairConfirm()
    // must use the same order, which there reads remote, then local.
    const QByteArray confirmation = SyncCrypto::confirmMAC(secret, pairingSession_->localPub, *remotePub);
    // Has to go out before setSecret() below: the other side does not hold this secret on its wire
    // until its operator accepts.
    if (wire_) wire_->send({SyncMessage::PairConfirm{hexString(confirmation)}});

    // The pairing completes only once the peer's operator accepts: its first authenticated
    // frame says so. From here this connection speaks under the new secret.
    pairingSession_->remotePub = *remotePub;
    pairingSession_->derivedSecret = secret;
    pairingSession_->candidateName = response.name;
    pairingSession_->candidateID = response.peerID;
    pairingSession_->stage = PairingSession::Stage::awaitingPeerOperator;
    pairingSession_->answerDue = services_.clock.now() + SyncLinkRules::kPeerAnswerLimit;
    if (wire_) wire_->setSecret(secret);
    // Both machines compute the code from the same secret with the keys in the same order, so the
    // operators see equal codes when they hold the same keys.
    services_.outbox.publishPairingCode(SyncCrypto::comparisonCode(secret, pairingSession_->localPub, *remotePub));
    synclog::info(
        QStringLiteral("pairing with '%1' — waiting for its operator to accept").arg(synclog::fromPeer(response.name)));
    pairingAnswerDeadline_.start(SyncLinkRules::kPeerAnswerLimit, [this] {
        // The stage is checked again when time runs out, so that only a session still waiting for
        // the peer's operator closes the link.
        if (pairingSession_ && pairingSession_->stage == PairingSession::Stage::awaitingPeerOperator)
            linkClosed(QStringLiteral("pairing not accepted in time"));
    });
}

// Only the answering side, with its secret derived and no question asked yet, takes a confirm. A
// repeated one cannot raise a second question, since the first moves the stage on.
void SyncEngineCore::handlePairConfirm(const SyncMessage::PairConfirm& confirm) {
    if (!pairingSession_ || pairingSession_->isInitiator || !pairingSession_->remotePub ||
        !pairingSession_->derivedSecret || pairingSession_->stage != PairingSession::Stage::exchanging)
        return;
    // Computed from this side's own secret and the two public keys as it saw them, so a key
    // changed on the way gives a different value and the attempt ends before the operator is
    // asked.
    const QString expected = hexString(SyncCrypto::confirmMAC(*pairingSession_->derivedSecret,
                                                              *pairingSession_->remotePub, pairingSession_->localPub));
    // The hex text is compared as it stands: an upper-case code never matches.
    if (!SyncCrypto::equalInConstantTime(confirm.confirmMACHex.toUtf8(), expected.toUtf8())) {
        endPairingAttempt(QStringLiteral("Pairing failed — key exchange mismatch. Try again."));
        return;
    }
    askOperator();
}

// The caller has checked that the session, the secret and the remote key exist; they are
// dereferenced here without a test.
void SyncEngineCore::askOperator() {
    PairingSession& session = *pairingSession_;
    session.stage = PairingSession::Stage::awaitingOperator;
    // The counter is raised before use, so the first token is 1 and 0 stays free to mean that no
    // question is open.
    session.questionToken = ++lastQuestionToken_;
    session.answerDue = services_.clock.now() + SyncLinkRules::kOperatorAnswerLimit;
    // From here the time limit is the operator's, kept by pairingAnswerDeadline_ below.
    inboundWatchdog_.cancel();
    const QString code = SyncCrypto::comparisonCode(*session.derivedSecret, *session.remotePub, session.localPub);
    services_.outbox.publishPairingCode(code);
    // Accepting is the operator's word to replace a pairing file that cannot be read.
    services_.outbox.askPairingQuestion({session.candidateName, code, !pairingFileProblem_.isEmpty()},
                                        session.questionToken);
    synclog::info(QStringLiteral("'%1' asks to pair — waiting for this operator's answer")
                      .arg(synclog::fromPeer(session.candidateName)));
    // The token ties the deadline to this one question: an answered question has its token set to
    // 0, and a newer one has a higher token, so neither is ended by it.
    pairingAnswerDeadline_.start(SyncLinkRules::kOperatorAnswerLimit, [this, token = session.questionToken] {
        if (!pairingSession_ || pairingSession_->questionToken != token) return;
        endPairingAttempt(QStringLiteral("The pairing request from '%1' was not answered in time — declined.")
                              .arg(pairingSession_->candidateName));
    });
}

// An answer counts only for the question now open. One that arrives late, after a withdrawal or
// for an older question, fails these checks and is dropped.
void SyncEngineCore::answerPairing(quint64 token, bool accepted) {
    if (!pairingSession_ || pairingSession_->stage != PairingSession::Stage::awaitingOperator ||
        pairingSession_->questionToken != token)
        return;
    pairingSession_->questionToken = 0;  // answered: nothing left to withdraw
    if (!accepted) {
        endPairingAttempt(QStringLiteral("Pairing with '%1' declined.").arg(pairingSession_->candidateName));
        return;
    }
    // Must be set before clearPairingSession() runs, which would otherwise count the accepted
    // attempt as a failure of that address.
    pairingSession_->accepted = true;
    pairingFileReplaceAllowed_ = true;
    // completePairing() takes its arguments by reference, so it gets them from a copy that stays
    // valid even if pairingSession_ is reset in the meantime.
    const PairingSession session = *pairingSession_;
    pairingAttempts_.succeeded(session.peerAddress);
    completePairing(SyncRole::backup, *session.derivedSecret, session.candidateName, session.candidateID);
    clearPairingSession();
}

// Reached from handleInbound() at the first authenticated frame while the peer's operator was
// being asked. That frame shows that the peer has taken the new secret.
void SyncEngineCore::peerOperatorAccepted() {
    const PairingSession session = *pairingSession_;
    completePairing(SyncRole::primary, *session.derivedSecret, session.candidateName, session.candidateID);
    clearPairingSession();
    // The peer's hello is still to come; handleHello() cancels this watchdog when it accepts one.
    startDialWatchdog();
}

void SyncEngineCore::endPairingAttempt(const QString& error) {
    publishError(error);
    teardownConnection();
    publishState(SyncLinkState::searching);
}

// Ends a session with its bookkeeping and does nothing when there is none. The reset comes last,
// because the steps before it read the session.
void SyncEngineCore::clearPairingSession() {
    if (!pairingSession_) return;
    // Only the answering side counts failures, and an attempt counts unless the operator accepted
    // it. Declined, timed-out and abandoned requests therefore weigh the same for that address.
    if (!pairingSession_->isInitiator && !pairingSession_->accepted)
        pairingAttempts_.failed(pairingSession_->peerAddress, services_.clock.now());
    // An answered question has token 0 and is already closed. The code below is withdrawn only
    // past the exchanging stage, since it is not published before that.
    if (pairingSession_->stage == PairingSession::Stage::awaitingOperator && pairingSession_->questionToken != 0)
        services_.outbox.withdrawPairingQuestion();
    if (pairingSession_->stage != PairingSession::Stage::exchanging) services_.outbox.publishPairingCode(std::nullopt);
    pairingAnswerDeadline_.cancel();
    pairingSession_.reset();
}

// An open question takes precedence over a past failure: with 12.3 s left for the answer, the peer
// is told "busy" and 13 seconds. handlePairRequest() clears its own session before asking, so
// there only the "backoff" wait can come out.
std::optional<SyncMessage::PairWait> SyncEngineCore::pairingWaitFor(const QString& address) const {
    if (pairingQ_) return std::nullopt;
    const auto now = services_.clock.now();
    if (pairingSession_ && pairingSession_->stage != PairingSession::Stage::exchanging)
        return SyncMessage::PairWait{QStringLiteral("busy"), wholeSecondsOf(pairingSession_->answerDue - now)};
    const auto wait = pairingAttempts_.waitFor(address, now);
    if (wait <= std::chrono::nanoseconds(0)) return std::nullopt;
    return SyncMessage::PairWait{QStringLiteral("backoff"), wholeSecondsOf(wait)};
}

// Detaches the socket and wire from the link, resets the link, and only then sends the refusal.
// The order lets the link return to searching at once while the old socket lingers to deliver its
// message.
void SyncEngineCore::refuseCurrentConnection(const SyncMessage::PairWait& wait) {
    QTcpSocket* socket = connection_;
    SyncWire* wire = wire_;
    if (!socket) return;
    // Taken out of the link first, so that the tear-down leaves the socket to the refusal.
    socket->disconnect(this);
    // The wire still has to send the refusal, but what it reads or how it closes must no longer
    // reach handleInbound() or linkClosed().
    if (wire) {
        wire->setOnMessage({});
        wire->setOnClosed({});
    }
    connection_ = nullptr;
    wire_ = nullptr;
    teardownConnection();
    publishState(enabled_ ? SyncLinkState::searching : SyncLinkState::disabled);
    refuseWithWait(socket, wire, wait);
}

// Takes over the socket: it becomes a child of the engine and the wire a child of the socket, so
// both are deleted together. A connection without a wire gets one just for this message.
void SyncEngineCore::refuseWithWait(QTcpSocket* socket, SyncWire* wire, const SyncMessage::PairWait& wait) {
    socket->setParent(this);
    if (wire) {
        wire->setParent(socket);
    } else {
        wire = new SyncWire(socket, {}, socket);
        wire->start();
    }
    wire->send({wait});
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // Qt closes the socket only after the data already written has gone out, so the message is not
    // cut off.
    socket->disconnectFromHost();
    // The socket is the timer's context, so nothing runs if it has been deleted by then. A peer
    // that never lets the connection finish is cut off here.
    QTimer::singleShot(kRefusalLinger, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

// Heard only by the asking side before a response has come. The text is built before linkClosed(),
// while the session still holds the peer's name.
void SyncEngineCore::handlePairWait(const SyncMessage::PairWait& wait) {
    if (!pairingSession_ || !pairingSession_->isInitiator ||
        pairingSession_->stage != PairingSession::Stage::exchanging)
        return;
    publishError(SyncLinkRules::pairWaitText(pairingSession_->candidateName, wait));
    linkClosed(QStringLiteral("asked to wait before pairing"));
}

// Shared by both sides once acceptance is certain. The record and the secret must be in place
// before the hello at the end, which reads the one and travels under the other.
void SyncEngineCore::completePairing(SyncRole role, const QByteArray& secret, const QString& peerName,
                                     const QString& peerID) {
    // A first pairing starts at epoch 1; pairing over a record with epoch 4 gives 5. The last
    // endpoint is carried over from the old record when there is one.
    SyncPairing record{peerName,
                       peerID,
                       localMachineID(),
                       role,
                       hexString(secret),
                       pairingQ_ ? pairingQ_->roleEpoch + 1 : 1,
                       pairingQ_ ? pairingQ_->lastEndpoint : std::nullopt};
    setPairingQ(record);
    // Only a successful save clears a noted file problem. If saving fails, the pairing still holds
    // in memory for this run.
    if (services_.store.save(record)) notePairingFile({});
    lostPeerQ_.reset();
    services_.outbox.publishLostNotice(std::nullopt);
    services_.outbox.publishLostPeer(std::nullopt);
    if (wire_) wire_->setSecret(secret);
    connectionAuthenticated_ = true;
    synclog::info(QStringLiteral("paired as %1 with '%2'").arg(rawValue(role), synclog::fromPeer(peerName)));
    services_.outbox.pairingEstablished();
    // On the answering side this hello is the authenticated frame the asking side waits for to
    // complete its own pairing.
    sendHello();
}

// The peer is told only over a connected link, and only if its build takes the message. The local
// unpairing follows after the delay in either case.
void SyncEngineCore::unpair() {
    if (stateQ_ == SyncLinkState::connected && SyncLinkRules::peerTakesUnpair(peerBuild_) && wire_)
        wire_->send({SyncMessage::Unpair{}});
    // Later, so that the message leaves before the link goes.
    unpairDelay_.start(SyncLinkRules::kUnpairDelay, [this] { unpairLocalQ(std::nullopt); });
}

void SyncEngineCore::unpairLocalQ(const std::optional<QString>& notice) {
    services_.outbox.forgetPairingSettings();
    lostGraceTask_.cancel();
    // A notice means the peer ended the pairing, and the record is kept for rePair(). When this
    // operator unpairs there is no notice and nothing is kept. The copy has to be made before
    // setPairingQ() clears the record.
    const std::optional<SyncPairing> kept = notice ? pairingQ_ : std::nullopt;
    // A file that could not be read is not this machine's to remove.
    if (pairingFileProblem_.isEmpty()) services_.store.clear();
    setPairingQ(std::nullopt);
    teardownConnection();
    lostPeerQ_ = kept;
    services_.outbox.publishLostNotice(notice);
    services_.outbox.publishLostPeer(kept);
    publishState(enabled_ ? SyncLinkState::searching : SyncLinkState::disabled);
    // A paired Backup was not browsing until now, while an unpaired machine looks for candidates.
    // If the browser already runs, the call does nothing.
    if (enabled_) startBrowser();
}

// Only gives permission, which lets beginPairing() go ahead; the file itself is not touched here.
// notePairingFile() takes the permission back when the problem changes.
void SyncEngineCore::replaceUnreadablePairingFile() { pairingFileReplaceAllowed_ = true; }

void SyncEngineCore::notePairingFile(const QString& problem) {
    // An empty text stands for a readable file. The same problem found again is not reported
    // twice, and an agreement already given for it stays.
    if (problem == pairingFileProblem_) return;
    pairingFileProblem_ = problem;
    pairingFileReplaceAllowed_ = false;
    if (!problem.isEmpty())
        synclog::warning(QStringLiteral("the pairing file cannot be read: %1 — running unpaired; the file stays as "
                                        "it is until a new pairing replaces it")
                             .arg(problem));
    services_.outbox.publishPairingFileProblem(problem.isEmpty() ? std::nullopt : std::optional<QString>(problem));
}

// Restores the pairing that the peer ended, with its old secret, role and epoch, so there is no
// new key exchange and no question to an operator.
void SyncEngineCore::rePair() {
    if (!enabled_ || !lostPeerQ_) return;
    // Copied because lostPeerQ_ is reset below while the record is still needed.
    const SyncPairing record = *lostPeerQ_;
    synclog::info(
        QStringLiteral("re-pair → '%1' (role %2)").arg(synclog::fromPeer(record.peerName), rawValue(record.role)));
    reconnectAttempt_ = 0;
    lostPeerQ_.reset();
    setPairingQ(record);
    // unpairLocalQ() may have cleared the store, so the record is written again for the next start
    // to find.
    services_.store.save(record);
    services_.outbox.publishLostNotice(std::nullopt);
    services_.outbox.publishLostPeer(std::nullopt);
    publishState(SyncLinkState::searching);
    startBrowser();
    // Only the Primary dials. A Backup that re-pairs waits for its Primary to connect.
    if (record.role == SyncRole::primary) dialBestKnown();
}

}  // namespace orvelo
