/*
 * Owns the UDP socket on the worker side and turns datagrams into mailbox batches. A binding
 * request replaces the socket, and a listen request's outcome goes back as a status report
 * carrying that request's generation. When data arrives, datagrams are read into one reused
 * buffer, decoded and matched against the prefix; the messages of one datagram travel as one batch
 * and so are accepted or dropped together. The main side is woken only when the mailbox had no
 * mail before, so many datagrams can share one wake-up.
 */
#include "remote/osc/OSCReceiverWorker.h"

#include "log/Log.h"
#include "remote/osc/OSCDecode.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiverMailbox.h"

#include <QNetworkProxy>

#include <optional>

namespace {

constexpr std::size_t kLargestDatagram = 65536;
// Datagrams read per wake-up, so that a flood cannot hold off a stop or a rebind.
constexpr int kDatagramsPerWakeUp = 64;

// "address:port", an IPv4-mapped address shown as IPv4 and other IPv6 in brackets.
QString sourceText(const QHostAddress& address, quint16 port) {
    bool isIPv4 = false;
    // Succeeds for a plain IPv4 address and for the mapped form in which a dual-stack socket
    // reports an IPv4 sender.
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
        return QStringLiteral("%1:%2").arg(QHostAddress(ipv4).toString()).arg(port);
    }
    return QStringLiteral("[%1]:%2").arg(address.toString()).arg(port);
}

}  // namespace

OSCReceiverWorker::OSCReceiverWorker(OSCReceiverMailbox& mailbox, const OSCLog& log, QObject& mainSide)
    : mailbox_(mailbox), log_(log), mainSide_(mainSide), buffer_(kLargestDatagram) {}

OSCReceiverWorker::~OSCReceiverWorker() = default;

void OSCReceiverWorker::applyBinding() {
    const std::optional<OSCReceiverMailbox::BindingRequest> request = mailbox_.takeBindingRequest();
    if (!request) {
        return;  // an earlier wake-up already applied the newest request
    }
    // The old socket goes first: it holds its port unshared, so binding the same port again beside
    // it would fail. For a close request this is the whole job, and no status is reported.
    socket_.reset();
    if (request->listen) {
        listen(request->port, request->generation);
    }
}

// The slot is looked up by name at run time, so `takeMail` must stay invokable under that name and
// without arguments; a rename would still compile.
void OSCReceiverWorker::wakeMainSide() { QMetaObject::invokeMethod(&mainSide_, "takeMail", Qt::QueuedConnection); }

void OSCReceiverWorker::listen(quint16 port, std::uint64_t generation) {
    socket_ = std::make_unique<QUdpSocket>();
    // OSC goes direct: no proxy carries it, and asking the system for one may wait.
    socket_->setProxy(QNetworkProxy::NoProxy);
    // Every interface, as controllers expect; never shared, so that no other process can take
    // this port's datagrams.
    if (!socket_->bind(QHostAddress::Any, port, QUdpSocket::DontShareAddress)) {
        // Copied before the reset, which destroys the socket that holds the error.
        const QString error = socket_->errorString();
        socket_.reset();
        orvelo::log::error("OSC-RX", "listener failed: " + error.toStdString());
        if (mailbox_.report({generation, QStringLiteral("Failed: ") + error, false})) {
            wakeMainSide();
        }
        return;
    }
    connect(socket_.get(), &QUdpSocket::readyRead, this, &OSCReceiverWorker::readPending);
    orvelo::log::line("OSC-RX", orvelo::log::format("listening on UDP port %d", port));
    if (mailbox_.report({generation, QStringLiteral("Listening on port %1").arg(port), true})) {
        wakeMainSide();
    }
}

void OSCReceiverWorker::readPending() {
    // Each read re-arms the socket's notifier, so datagrams left after the 64th raise readyRead
    // again, once the event loop has had its turn at a waiting rebind.
    for (int read = 0; socket_ && read < kDatagramsPerWakeUp && socket_->hasPendingDatagrams(); ++read) {
        QHostAddress address;
        quint16 port = 0;
        const qint64 size = socket_->readDatagram(reinterpret_cast<char*>(buffer_.data()),
                                                  static_cast<qint64>(buffer_.size()), &address, &port);
        // An empty datagram gives 0 and a failed read -1; both are skipped but still count towards
        // the limit, so a run of them also ends.
        if (size > 0) {
            handle(std::span(buffer_).first(static_cast<std::size_t>(size)), sourceText(address, port));
        }
    }
}

void OSCReceiverWorker::handle(std::span<const std::byte> datagram, const QString& source) {
    const std::vector<OSCMessage> messages = OSCDecode::packet(datagram);
    if (messages.empty()) {
        return;
    }
    // The prefix and the capture state are read once per datagram, so all its messages are judged
    // alike even if the main thread changes either one meanwhile.
    const QString prefix = mailbox_.prefix();
    const bool capturing = log_.capturing();
    OSCReceiverMailbox::Batch batch{{}, 0};
    batch.deliveries.reserve(messages.size());
    for (const OSCMessage& message : messages) {
        OSCDelivery delivery;
        delivery.command = OSCCommand::from(message, prefix);
        if (capturing) {
            delivery.record =
                OSCDelivery::Record{source, message.address, message.argsDisplay(), delivery.command.has_value()};
        }
        // A message that did not match is kept only for its log record; with the log not capturing
        // it takes no room in the mailbox.
        if (delivery.record || delivery.command) {
            batch.bytes += delivery.heldBytes();
            batch.deliveries.push_back(std::move(delivery));
        }
    }
    if (!batch.deliveries.empty() && mailbox_.post(std::move(batch))) {
        wakeMainSide();
    }
}
