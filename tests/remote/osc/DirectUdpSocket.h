#pragma once

#include <QNetworkProxy>
#include <QUdpSocket>

// A test's own UDP socket, going direct as the product's do, so that no proxy lookup runs
// (libproxy's thread is not built for ThreadSanitizer).
class DirectUdpSocket : public QUdpSocket {
public:
    DirectUdpSocket() { setProxy(QNetworkProxy::NoProxy); }
};

// A loopback port nobody holds right now, found by letting the system pick one.
inline quint16 freeUdpPort() {
    DirectUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}
