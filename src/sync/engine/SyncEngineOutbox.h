#pragma once

// What the link's thread tells the rest of the application. Each call is a hop: the
// receiver applies it later on the main thread, in the order the calls were made.

#include "sync/engine/SyncPairingPresenter.h"
#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"
#include "sync/model/SyncPeerCandidate.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvelo {

class SyncEngineOutbox {
public:
    virtual ~SyncEngineOutbox() = default;

    virtual void publishState(SyncLinkState state) = 0;
    virtual void publishPairing(const std::optional<SyncPairing>& pairing) = 0;
    virtual void publishCandidates(const QList<SyncPeerCandidate>& candidates) = 0;
    virtual void publishError(const QString& text) = 0;
    virtual void publishDenied(bool denied) = 0;
    virtual void publishLocalPort(quint16 port) = 0;
    virtual void publishLostNotice(const std::optional<QString>& notice) = 0;
    virtual void publishLostPeer(const std::optional<SyncPairing>& pairing) = 0;
    // Why the pairing file could not be read; none once it is read or replaced.
    virtual void publishPairingFileProblem(const std::optional<QString>& problem) = 0;
    // The comparison code of a pairing in progress; none when there is none.
    virtual void publishPairingCode(const std::optional<QString>& code) = 0;

    // An accepted hello; linkWasConnected when it only repeats one.
    virtual void applyHello(const SyncMessage::Hello& hello, bool linkWasConnected) = 0;
    virtual void applyHeartbeat(const SyncMessage::Heartbeat& heartbeat) = 0;
    virtual void peerStoppedMirroring() = 0;

    // The operator of this machine is asked to accept a pairing; the answer comes back to the
    // link with the token. withdrawPairingQuestion closes an open question unanswered.
    virtual void askPairingQuestion(const SyncPairingQuestion& question, quint64 token) = 0;
    virtual void withdrawPairingQuestion() = 0;

    // A pairing was made: the mirror starts from local control.
    virtual void pairingEstablished() = 0;
    // The pairing ended: the per-pairing settings state goes.
    virtual void forgetPairingSettings() = 0;
};

}  // namespace orvelo
