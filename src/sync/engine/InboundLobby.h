#pragma once

// Inbound connections that have not said a word yet. Each reads on a wire of its own until its
// first message, which the owner judges: it takes the connection over for the link, or turns
// it away. Until then a connection is not the link's: it changes no link state, holds back no
// redial and displaces no other connection, so idle or churning strangers cannot keep the
// real peer out. At most kPerAddress wait from one address, the oldest giving way to a new
// one, and each is closed kWaitLimit after it arrived. Lives on the link's thread.

#include "core/AppTime.h"
#include "sync/engine/ScheduledTask.h"
#include "sync/model/SyncMessage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

class QTcpSocket;

namespace orvelo {

class SyncWire;

class InboundLobby {
public:
    static constexpr int kPerAddress = 4;
    static constexpr auto kWaitLimit = std::chrono::seconds(5);

    // The first message of a waiting connection. The handler must call takeOver or turnAway
    // for that socket before it returns.
    using FirstMessage =
        std::function<void(QTcpSocket* socket, SyncWire* wire, const SyncMessage& message, bool authenticated)>;

    // The sockets and wires are the owner's children; the lobby only closes them.
    InboundLobby(QObject& owner, Clock& clock, Scheduler& scheduler, FirstMessage onFirstMessage);
    ~InboundLobby();
    InboundLobby(const InboundLobby&) = delete;
    InboundLobby& operator=(const InboundLobby&) = delete;

    // Starts a wire with the secret on a connection the owner accepted and adopted.
    void admit(QTcpSocket* socket, const QByteArray& secret);
    // The connection leaves the lobby with its wire, whose handlers the caller sets anew.
    void takeOver(QTcpSocket* socket);
    // Closes the connection.
    void turnAway(QTcpSocket* socket);
    // Closes every waiting connection.
    void clear();

private:
    struct Guest {
        QPointer<QTcpSocket> socket;
        QPointer<SyncWire> wire;
        QHostAddress from;
        std::chrono::nanoseconds arrived;
    };

    std::vector<Guest>::iterator find(QTcpSocket* socket);
    void close(const Guest& guest);
    void closeExpired();
    void scheduleExpiry();

    QObject& owner_;
    Clock& clock_;
    FirstMessage onFirstMessage_;
    std::vector<Guest> guests_;  // in the order they arrived
    ScheduledTask expiry_;
};

}  // namespace orvelo
