#include "remote/osc/OSCSender.h"

#include "log/Log.h"
#include "remote/osc/OSCEncode.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <optional>

struct OSCSender::Connection {
    QUdpSocket socket;
    QString label;  // the source address, or "auto"
    std::optional<QHostAddress> destination;
    bool lastSendFailed = false;
    bool refusedOversize = false;
};

OSCSender& OSCSender::shared() {
    static OSCSender* sender = new OSCSender;
    return *sender;
}

OSCSender& OSCSender::status() {
    static OSCSender* sender = new OSCSender;
    return *sender;
}

OSCSender::OSCSender(QObject* parent) : QObject(parent) {}

OSCSender::~OSCSender() = default;

void OSCSender::configure(const QString& destinationHost, quint16 destinationPort, const QString& sourceAddress) {
    if (destinationHost.isEmpty() || destinationPort == 0) {
        cancelConnection();
        lastDestHost_.clear();
        lastDestPort_ = 0;
        lastSourceAddress_.clear();
        return;
    }
    if (connection_ && destinationHost == lastDestHost_ && destinationPort == lastDestPort_ &&
        sourceAddress == lastSourceAddress_) {
        return;
    }
    cancelConnection();
    lastDestHost_ = destinationHost;
    lastDestPort_ = destinationPort;
    lastSourceAddress_ = sourceAddress;
    connection_ = std::make_unique<Connection>();
    connection_->label = sourceAddress.isEmpty() ? QStringLiteral("auto") : sourceAddress;
    // OSC goes direct: no proxy carries it, and asking the system for one may wait.
    connection_->socket.setProxy(QNetworkProxy::NoProxy);

    if (!sourceAddress.isEmpty()) {
        const QHostAddress source(sourceAddress);
        if (source.isNull()) {
            logState("FAILED", QStringLiteral("the interface address is not an IP address"));
            return;
        }
        if (!connection_->socket.bind(source, 0)) {
            logState("FAILED", connection_->socket.errorString());
            return;
        }
    }
    const QHostAddress literal(destinationHost);
    if (!literal.isNull()) {
        becomeReady(literal);
        return;
    }
    // A name is looked up without blocking the main thread; typing a host name starts one
    // lookup per keystroke, and only the newest may decide the destination. The slot is named
    // rather than given as a functor: Qt keeps a functor it never called, one lookup still
    // running when the program ends, as a leak.
    pendingLookup_ = QHostInfo::lookupHost(destinationHost, this, SLOT(resolved(QHostInfo)));
}

void OSCSender::resolved(const QHostInfo& info) {
    if (info.lookupId() != pendingLookup_ || !connection_) {
        return;
    }
    pendingLookup_ = kNoLookup;
    const QHostAddress source = connection_->socket.localAddress();
    const bool bound = connection_->socket.state() == QAbstractSocket::BoundState;
    for (const QHostAddress& address : info.addresses()) {
        if (!bound || address.protocol() == source.protocol()) {
            becomeReady(address);
            return;
        }
    }
    logState("FAILED", info.error() != QHostInfo::NoError ? info.errorString()
                                                          : QStringLiteral("no address of the interface's kind"));
}

void OSCSender::becomeReady(const QHostAddress& destination) {
    connection_->destination = destination;
    logState("ready");
}

void OSCSender::cancelConnection() {
    if (!connection_) {
        return;
    }
    if (pendingLookup_ != kNoLookup) {
        QHostInfo::abortHostLookup(pendingLookup_);
        pendingLookup_ = kNoLookup;
    }
    orvelo::log::line("OSC", "connection cancelled (interface: " + connection_->label.toStdString() + ")");
    connection_.reset();
}

void OSCSender::send(const QString& address, const QString& value) {
    if (connection_) {
        sendDatagram(oneStringMessage(address, value));
    }
}

void OSCSender::sendDatagram(const QByteArray& datagram) {
    if (!connection_) {
        return;
    }
    if (datagram.size() > kLargestDatagram) {
        // Once per run of refusals, so that a message sent every frame does not flood the log.
        if (!connection_->refusedOversize) {
            connection_->refusedOversize = true;
            orvelo::log::line(
                "OSC", orvelo::log::format("message of %lld bytes to %s:%d not sent: one UDP datagram holds "
                                           "at most %lld bytes",
                                           static_cast<long long>(datagram.size()), lastDestHost_.toStdString().c_str(),
                                           lastDestPort_, static_cast<long long>(kLargestDatagram)));
        }
        return;
    }
    connection_->refusedOversize = false;
    if (!connection_->destination) {
        return;  // still looking the host up, or failed: lost, as the log says
    }
    const bool sent = connection_->socket.writeDatagram(datagram, *connection_->destination, lastDestPort_) >= 0;
    if (!sent && !connection_->lastSendFailed) {
        logState("waiting", connection_->socket.errorString());
    }
    connection_->lastSendFailed = !sent;
}

void OSCSender::logState(const char* state, const QString& error) const {
    std::string text = std::string("connection ") + state + " \u2192 " +
                       orvelo::log::outsideText(lastDestHost_.toStdString()) + ":" + std::to_string(lastDestPort_) +
                       " (interface: " + connection_->label.toStdString() + ")";
    if (!error.isEmpty()) {
        text += ": " + error.toStdString();
    }
    orvelo::log::line("OSC", text);
}
