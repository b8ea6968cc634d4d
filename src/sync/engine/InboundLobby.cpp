/*
 * Holds accepted sockets, each with its own wire, until the first message, the wire's closing or
 * the time limit ends the wait. admit() starts the wire and passes on what it reads; the handler
 * answers with takeOver(), which only detaches the lobby's handlers, or turnAway(), which disposes
 * of socket and wire. guests_ stays in arrival order, so the front is next to expire and one timer
 * serves all.
 */
#include "sync/engine/InboundLobby.h"

#include "sync/wire/SyncWire.h"

#include <QTcpSocket>

#include <algorithm>

namespace orvelo {

InboundLobby::InboundLobby(QObject& owner, Clock& clock, Scheduler& scheduler, FirstMessage onFirstMessage)
    : owner_(owner), clock_(clock), onFirstMessage_(std::move(onFirstMessage)), expiry_(scheduler) {}

InboundLobby::~InboundLobby() { clear(); }

void InboundLobby::admit(QTcpSocket* socket, const QByteArray& secret) {
    const QHostAddress from = socket->peerAddress();
    const auto sameAddress = [&](const Guest& guest) {
        return guest.from.isEqual(from, QHostAddress::TolerantConversion);
    };
    // With kPerAddress at 4, a fifth connection closes the first of that address still waiting;
    // the tolerant comparison counts an IPv4 address and its IPv6-mapped form as one.
    if (std::count_if(guests_.begin(), guests_.end(), sameAddress) >= kPerAddress) {
        const auto oldest = std::find_if(guests_.begin(), guests_.end(), sameAddress);
        close(*oldest);
        guests_.erase(oldest);
    }
    auto* wire = new SyncWire(socket, secret, &owner_);
    wire->setOnMessage([this, socket, wire](const SyncMessage& message, bool authenticated) {
        onFirstMessage_(socket, wire, message, authenticated);
    });
    wire->setOnClosed([this, socket = QPointer<QTcpSocket>(socket)](const QString&) {
        // Later: the wire may be inside its own read.
        QMetaObject::invokeMethod(
            &owner_,
            [this, socket] {
                // The socket may be gone by the time this queued call runs, and a guest that left
                // the lobby meanwhile is simply not found.
                if (socket) turnAway(socket);
            },
            Qt::QueuedConnection);
    });
    guests_.push_back({socket, wire, from, clock_.now()});
    scheduleExpiry();
    // Last: the peer may have spoken already, and its first message is judged at once.
    wire->start();
}

void InboundLobby::takeOver(QTcpSocket* socket) {
    const auto guest = find(socket);
    if (guest == guests_.end()) return;
    if (guest->wire) {
        guest->wire->setOnMessage({});
        guest->wire->setOnClosed({});
    }
    guests_.erase(guest);
    scheduleExpiry();
}

void InboundLobby::turnAway(QTcpSocket* socket) {
    const auto guest = find(socket);
    if (guest == guests_.end()) return;
    close(*guest);
    guests_.erase(guest);
    scheduleExpiry();
}

void InboundLobby::clear() {
    for (const Guest& guest : guests_) close(guest);
    guests_.clear();
    expiry_.cancel();
}

std::vector<InboundLobby::Guest>::iterator InboundLobby::find(QTcpSocket* socket) {
    return std::find_if(guests_.begin(), guests_.end(),
                        [socket](const Guest& guest) { return guest.socket == socket; });
}

void InboundLobby::close(const Guest& guest) {
    if (guest.wire) {
        // Handlers go first, so the abort below cannot call back into the lobby about a guest
        // being removed.
        guest.wire->setOnMessage({});
        guest.wire->setOnClosed({});
        guest.wire->deleteLater();
    }
    if (guest.socket) {
        guest.socket->abort();
        guest.socket->deleteLater();
    }
}

void InboundLobby::closeExpired() {
    const auto now = clock_.now();
    while (!guests_.empty() && guests_.front().arrived + kWaitLimit <= now) {
        close(guests_.front());
        guests_.erase(guests_.begin());
    }
    scheduleExpiry();
}

void InboundLobby::scheduleExpiry() {
    if (guests_.empty()) {
        expiry_.cancel();
        return;
    }
    // Rounded up: with 0.4 ms left, rounding down would fire at once, find nobody expired and
    // start over.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(guests_.front().arrived + kWaitLimit - clock_.now());
    expiry_.start(std::max(wait, std::chrono::milliseconds(0)), [this] { closeExpired(); });
}

}  // namespace orvelo
