#pragma once

#include <QObject>
#include <QUdpSocket>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class OSCReceiver;

// The receiver's socket and decoding, living on its worker thread. One socket for every
// sender: no state is kept per peer.
class OSCReceiverWorker : public QObject {
    Q_OBJECT
public:
    explicit OSCReceiverWorker(OSCReceiver& receiver);
    ~OSCReceiverWorker() override;

    void listen(quint16 port, std::uint64_t generation);
    void close();

private:
    void readPending();
    void handle(std::span<const std::byte> datagram, const QString& source);

    OSCReceiver& receiver_;
    std::unique_ptr<QUdpSocket> socket_;
    // Room for the largest UDP datagram, so that nothing is cut short.
    std::vector<std::byte> buffer_;
};
