#include "countdown/CountdownWebListener.h"

#include "countdown/CountdownWebConnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace orvelo {

CountdownWebListener::CountdownWebListener(const CountdownWebLimits& limits, const CountdownStateSnapshot& state,
                                           Report report)
    : limits_(limits), state_(state), report_(std::move(report)) {}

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
    connect(listener_.get(), &QTcpServer::newConnection, this, &CountdownWebListener::accept);
    listenNow(++generation_);
}

void CountdownWebListener::listenNow(int generation) {
    if (generation != generation_ || !listener_) return;
    const QHostAddress address =
        activeInterfaceIP_.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(activeInterfaceIP_);
    if (listener_->listen(address, activePort_)) {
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
    listener_.reset();
    activePort_ = 0;
}

void CountdownWebListener::accept() {
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (connections_ >= limits_.connectionsAtOnce) {
            socket->abort();
            delete socket;
            continue;
        }
        ++connections_;
        auto* connection = new CountdownWebConnection(socket, limits_, state_, this);
        connect(connection, &QObject::destroyed, this, [this] { --connections_; });
    }
}

}  // namespace orvelo
