#include "countdown/CountdownWebListener.h"

#include "countdown/CountdownWebConnection.h"
#include "log/Log.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvelo {

namespace {
// Clients taken at one wake-up of the thread at most, so that a flood of arrivals leaves
// room for the heads and answers of those already taken.
constexpr int kAcceptsAtOnce = 64;
}  // namespace

CountdownWebListener::CountdownWebListener(const CountdownWebLimits& limits, const CountdownStateSnapshot& state,
                                           Report report)
    : limits_(limits), state_(state), report_(std::move(report)),
      clients_(limits.connectionsAtOnce, limits.connectionsPerAddress), hostNames_(limits.hostNamesRefreshTime) {}

CountdownWebListener::~CountdownWebListener() = default;

void CountdownWebListener::setEnabled(bool enabled, quint16 port, const QString& interfaceIP) {
    if (!enabled) {
        stopListener();
        report_(false, {});
        return;
    }
    // A listener waiting for its port keeps waiting: it starts by itself once the port is free.
    if (listener_ && activePort_ == port && activeInterfaceIP_ == interfaceIP) return;
    stopListener();
    startListener(port, interfaceIP);
}

void CountdownWebListener::stopListener() {
    if (!listener_) return;
    ++generation_;
    // Connections already accepted are not the listener's children: they run on to their end.
    dropListener();
}

void CountdownWebListener::dropListener() {
    arrivals_.reset();
    listener_.reset();
    activePort_ = 0;
}

void CountdownWebListener::startListener(quint16 port, const QString& interfaceIP) {
    if (port == 0) {
        report_(false, QStringLiteral("Invalid port %1").arg(port));
        return;
    }
    activeInterfaceIP_ = interfaceIP;
    if (!interfaceIP.isEmpty() && QHostAddress(interfaceIP).protocol() != QAbstractSocket::IPv4Protocol) {
        report_(false, QStringLiteral("Could not open port %1: \"%2\" is not an IPv4 address; choose one of this "
                                      "machine's addresses or all interfaces")
                           .arg(port)
                           .arg(interfaceIP));
        return;
    }
    listener_ = std::make_unique<QTcpServer>();
    activePort_ = port;
    listenNow(++generation_);
}

void CountdownWebListener::listenNow(int generation) {
    if (generation != generation_ || !listener_) return;
    const QHostAddress address =
        activeInterfaceIP_.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(activeInterfaceIP_);
    if (listener_->listen(address, activePort_)) {
        // Clients are taken here, straight from the socket: Qt's own accepting keeps reporting
        // the first failure it met (out of descriptors) after every later arrival.
        listener_->pauseAccepting();
        arrivals_ = std::make_unique<QSocketNotifier>(listener_->socketDescriptor(), QSocketNotifier::Read);
        connect(arrivals_.get(), &QSocketNotifier::activated, this, [this, generation] { accept(generation); });
        report_(true, {});
        return;
    }
    const QAbstractSocket::SocketError error = listener_->serverError();
    if (error == QAbstractSocket::AddressInUseError) {
        report_(false, QStringLiteral("Port %1 is already in use by another app.").arg(activePort_));
    } else {
        report_(false, listener_->errorString());
    }
    if (error == QAbstractSocket::AddressInUseError || error == QAbstractSocket::SocketAddressNotAvailableError) {
        QTimer::singleShot(limits_.portRetryTime, this, [this, generation] { listenNow(generation); });
        return;
    }
    ++generation_;
    dropListener();
}

void CountdownWebListener::accept(int generation) {
    for (int taken = 0; taken < kAcceptsAtOnce; ++taken) {
        const int descriptor =
            ::accept4(int(listener_->socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // The kernel takes a descriptor before it looks for a waiting client: an empty
            // queue means descriptors are to be had again, so a later shortage is told anew.
            // One client taken with a descriptor freed for a moment does not end the shortage.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                acceptFailureLogged_ = false;
            else
                pauseAccepting(generation, errno);
            return;
        }
        auto* socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(descriptor);
            continue;
        }
        take(socket);
    }
}

void CountdownWebListener::take(QTcpSocket* socket) {
    const QHostAddress peer = socket->peerAddress();
    const CountdownWebClients::Admission admission = clients_.admit(peer);
    if (admission.givesWay) admission.givesWay->drop();
    if (!admission.admitted) {
        socket->abort();
        delete socket;
        return;
    }
    auto* connection = new CountdownWebConnection(socket, limits_, state_, hostNames_, this);
    clients_.add(connection, peer);
    connect(connection, &CountdownWebConnection::ended, this, [this, connection] { clients_.remove(connection); });
}

void CountdownWebListener::pauseAccepting(int generation, int error) {
    // Tried again at once, accepting would fail at once, as fast as the thread runs, for as
    // long as the process has no descriptor to spare.
    arrivals_->setEnabled(false);
    if (!acceptFailureLogged_) {
        acceptFailureLogged_ = true;
        log::warning("COUNTDOWN-WEB",
                     log::format("The countdown page cannot take new clients (%s); it tries again every %lld ms. "
                                 "If this lasts, close programs or connections this machine does not need, or "
                                 "raise the limit of open files.",
                                 std::strerror(error), static_cast<long long>(limits_.acceptRetryTime.count())));
    }
    QTimer::singleShot(limits_.acceptRetryTime, this, [this, generation] {
        if (generation == generation_ && arrivals_) arrivals_->setEnabled(true);
    });
}

}  // namespace orvelo
