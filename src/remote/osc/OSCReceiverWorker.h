#pragma once

#include <QObject>
#include <QUdpSocket>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class OSCLog;
class OSCReceiverMailbox;

// The receiver's socket and decoding, living on its worker thread. One socket for every
// sender: no state is kept per peer.
class OSCReceiverWorker : public QObject {
    Q_OBJECT
public:
    // `mainSide` is woken (its takeMail) whenever the mailbox gets mail.
    OSCReceiverWorker(OSCReceiverMailbox& mailbox, const OSCLog& log, QObject& mainSide);
    ~OSCReceiverWorker() override;

    // Binds or closes as the mailbox's newest request says.
    Q_INVOKABLE void applyBinding();

private:
    void listen(quint16 port, std::uint64_t generation);
    void readPending();
    void handle(std::span<const std::byte> datagram, const QString& source);
    void wakeMainSide();

    OSCReceiverMailbox& mailbox_;
    const OSCLog& log_;
    QObject& mainSide_;
    std::unique_ptr<QUdpSocket> socket_;
    // Room for the largest UDP datagram, so that nothing is cut short.
    std::vector<std::byte> buffer_;
};
