#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QString>

#include <memory>

class QUdpSocket;

// Sends OSC messages over UDP to one configured destination, optionally leaving from a
// chosen local address. It keeps at most one connection and rebuilds it only when the
// destination or the local address changes. Main thread; a send never blocks.
class OSCSender : public QObject {
    Q_OBJECT
public:
    // The largest UDP payload over IPv4.
    static constexpr qsizetype kLargestDatagram = 65507;

    // The countdown (time left) destination.
    static OSCSender& shared();
    // The status destination, always configured without a local address.
    static OSCSender& status();

    explicit OSCSender(QObject* parent = nullptr);
    ~OSCSender() override;

    // An empty host or port 0 makes the sender silent.
    void configure(const QString& destinationHost, quint16 destinationPort, const QString& sourceAddress);
    // Whether a destination is configured; sends are handed on only then.
    bool hasConnection() const { return connection_ != nullptr; }
    // One message with one string argument; nothing is built while the sender is silent.
    void send(const QString& address, const QString& value);
    // One complete datagram; a message too large for one is refused with a log line.
    void sendDatagram(const QByteArray& datagram);

private:
    struct Connection;

    void cancelConnection();
    Q_SLOT void resolved(const QHostInfo& info);
    void becomeReady(const QHostAddress& destination);
    void logState(const char* state, const QString& error = {}) const;

    QString lastDestHost_;
    quint16 lastDestPort_ = 0;
    QString lastSourceAddress_;
    std::unique_ptr<Connection> connection_;
    static constexpr int kNoLookup = -1;
    // The newest name lookup's id; an answer to an earlier one is dropped.
    int pendingLookup_ = kNoLookup;
};
