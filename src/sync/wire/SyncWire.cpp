/*
 * Carries messages both ways over one socket. Outgoing messages are encoded, numbered and then
 * written or held; incoming bytes pass through the frame reader to handleFrame and on to the
 * owner's handler. Both directions depend on keys_, which updateKeys rebuilds when the secret or
 * the peer's nonce changes. An owner callback may destroy the wire, so methods that call something
 * which can reach one check a QPointer to themselves before going on.
 */
#include "sync/wire/SyncWire.h"

#include "log/Log.h"
#include "sync/model/SyncMessageCodec.h"

namespace orvelo {

namespace {

constexpr const char* kWireLogTag = "SYNC-WIRE";

}  // namespace

SyncWire::SyncWire(QTcpSocket* socket, QByteArray secret, QObject* parent)
    : QObject(parent), socket_(socket), secret_(std::move(secret)), ownNonce_(SyncCrypto::randomNonce()) {}

void SyncWire::setSecret(QByteArray secret) {
    secret_ = std::move(secret);
    const QPointer<SyncWire> alive(this);
    updateKeys();
    if (alive) {
        writeHeldFrames();
    }
}

void SyncWire::start() {
    if (started_ || !socket_) {
        return;
    }
    // Until this is set, send holds its frames, which keeps the nonce below ahead of every frame
    // in the stream.
    started_ = true;
    if (ownNonce_.size() != SyncCrypto::kNonceBytes) {
        // Set before the report, so that a send from inside the owner's handler returns at once.
        connectionUnusable_ = true;
        report(QStringLiteral("no random bytes for the connection nonce"));
        return;
    }
    connect(socket_, &QTcpSocket::readyRead, this, &SyncWire::readAvailable);
    connect(socket_, &QTcpSocket::bytesWritten, this, &SyncWire::noteBytesWritten);
    connect(socket_, &QTcpSocket::errorOccurred, this, &SyncWire::handleSocketError);
    if (socket_->write(ownNonce_) != ownNonce_.size()) {
        report(QStringLiteral("send failed: ") + socket_->errorString());
        return;
    }
    // The socket's written counts include the nonce, so the backlog must too: after 32 nonce
    // bytes, a 100-byte frame ends at offset 132, not at 100.
    backlog_.otherBytesQueued(ownNonce_.size());
    const QPointer<SyncWire> alive(this);
    writeHeldFrames();
    if (alive) {
        readAvailable();  // the peer may have spoken before we listened
    }
}

void SyncWire::send(const SyncMessage& message) {
    if (connectionUnusable_) {
        return;  // already reported: nothing can be sealed on this connection
    }
    const std::optional<QByteArray> body = encodeSyncMessage(message);
    if (!body) {
        return;
    }
    // Numbering starts at 1, because a receiver whose last number is still 0 drops a frame
    // numbered 0.
    const quint64 seq = ++sendSeq_;
    if (backlogFull()) {
        // Frames the socket still buffers may only wait for this thread's event loop, as in a
        // burst sent in one pass: what the kernel takes now is not the peer's backlog.
        if (socket_) socket_->flush();
        if (backlogFull()) {
            reportBacklog();
            return;
        }
    }
    if (!canWriteFrames()) {
        // Only the encoded body and its number are kept; sealing waits for writeFrame, which uses
        // the keys known by then.
        held_.push_back({seq, *body});
        return;
    }
    writeFrame(seq, *body);
}

void SyncWire::readAvailable() {
    if (!socket_) {
        return;
    }
    const QByteArray bytes = socket_->readAll();
    if (connectionUnusable_) {
        return;  // the connection is dead: take the bytes off the socket, read nothing
    }
    reader_.append(bytes);
    deliverBuffered();
}

void SyncWire::deliverBuffered() {
    // An owner that turns the event loop inside onMessage must not have frames delivered
    // out of order: the outer loop carries on with them.
    if (delivering_) {
        return;
    }
    delivering_ = true;
    const QPointer<SyncWire> alive(this);
    while (alive && !connectionUnusable_ && !isCancelled()) {
        // The length limit is asked for again on each turn, since a frame that has just opened
        // under the keys raises it for the frames buffered behind it.
        SyncFrameReader::Item item = reader_.next(largestFrameLength());
        if (std::holds_alternative<SyncFrameReader::NeedMore>(item)) {
            break;
        }
        if (auto* nonce = std::get_if<SyncFrameReader::PeerNonce>(&item)) {
            acceptPeerNonce(std::move(nonce->nonce));
        } else if (auto* frame = std::get_if<SyncFrame>(&item)) {
            handleFrame(std::move(*frame));
        } else {
            report(std::get<SyncFrameReader::Stopped>(item).reason);
            break;
        }
    }
    // If a handler destroyed the wire, this member is gone with it and must not be written.
    if (alive) {
        delivering_ = false;
    }
}

void SyncWire::acceptPeerNonce(QByteArray nonce) {
    peerNonce_ = std::move(nonce);
    const QPointer<SyncWire> alive(this);
    updateKeys();
    if (alive) {
        writeHeldFrames();
    }
}

void SyncWire::handleFrame(SyncFrame frame) {
    const bool authenticated = keys_.has_value();
    if (authenticated) {
        std::optional<QByteArray> plain = frame.opened(keys_->receiveKey);
        if (!plain) {
            report(QStringLiteral("bad frame MAC"));
            return;
        }
        frame.body = std::move(*plain);
        peerProvedKeys_ = true;
    }
    // Replayed or reordered: dropped without a word, as a retransmission would be.
    if (frame.seq <= lastReceivedSeq_) {
        return;
    }
    // Moved on only after the MAC check above, so with keys in place a frame that fails to open
    // cannot make later frames look old.
    lastReceivedSeq_ = frame.seq;
    const std::optional<SyncMessage> message = decodeSyncMessage(frame.body);
    if (!message) {
        report(QStringLiteral("undecodable frame"));
        return;
    }
    // A copy: the owner may drop the wire, and with it the handler, while it runs.
    const MessageHandler handler = onMessage_;
    if (handler) {
        handler(*message, authenticated);
    }
}

void SyncWire::handleSocketError(QAbstractSocket::SocketError error) {
    if (!socket_) {
        return;
    }
    const QPointer<SyncWire> alive(this);
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The frames that came before the end are the peer's last words.
        streamEnded_ = true;
        readAvailable();
        if (!alive || connectionUnusable_ || isCancelled()) {
            return;
        }
        if (const std::optional<QString> reason = reader_.endOfStream()) {
            report(*reason);
        }
        return;
    }
    const QString description = socket_->errorString();
    // Frames still in the backlog make this a send failure; otherwise the frame reader decides
    // whether there is a reason to report.
    if (backlog_.framesOutstanding() > 0) {
        report(QStringLiteral("send failed: ") + description);
    } else if (const std::optional<QString> reason = reader_.readError(description)) {
        report(*reason);
    }
}

void SyncWire::noteBytesWritten(qint64 bytes) { backlog_.bytesWritten(bytes); }

// Old keys and the peer's proof are dropped first, so each early return leaves the wire without
// keys, and new keys have to be proved by a frame of their own.
void SyncWire::updateKeys() {
    keys_.reset();
    peerProvedKeys_ = false;
    if (secret_.isEmpty() || peerNonce_.isEmpty() || connectionUnusable_) {
        return;
    }
    SyncCrypto::ConnectionKeys keys = SyncCrypto::connectionKeys(secret_, ownNonce_, peerNonce_);
    if (!keys.isUsable()) {
        connectionUnusable_ = true;
        report(QStringLiteral("could not derive connection keys from the nonces"));
        return;
    }
    keys_ = std::move(keys);
}

// With a secret set but no keys yet, frames have to wait: writeFrame sends unsealed whenever keys_
// is empty.
bool SyncWire::canWriteFrames() const {
    return started_ && !connectionUnusable_ && (secret_.isEmpty() || keys_.has_value());
}

void SyncWire::writeHeldFrames() {
    const QPointer<SyncWire> alive(this);
    while (alive && !held_.empty() && canWriteFrames()) {
        // Taken off the queue before it is written, because a failed write calls the owner, who
        // may come back into this loop through setSecret.
        const HeldFrame frame = std::move(held_.front());
        held_.pop_front();
        writeFrame(frame.seq, frame.body);
    }
}

void SyncWire::writeFrame(quint64 seq, QByteArrayView body) {
    // Drops the frame without a report; passing this check also means that socket_ is not null for
    // the write below.
    if (isCancelled()) {
        return;
    }
    const SyncFrame frame =
        keys_ ? SyncFrame::sealed(keys_->sendKey, seq, body) : SyncFrame::unsealed(seq, body.toByteArray());
    const QByteArray bytes = frame.bytes();
    if (socket_->write(bytes) != bytes.size()) {
        report(QStringLiteral("send failed: ") + socket_->errorString());
        return;
    }
    backlog_.frameQueued(bytes.size());
}

bool SyncWire::backlogFull() const {
    // Held and buffered frames share one limit: 10 held and 54 in the socket make 64, so the next
    // one is refused.
    return static_cast<int>(held_.size()) + backlog_.framesOutstanding() >= kBacklogLimit;
}

void SyncWire::reportBacklog() {
    if (backlogReported_) {
        return;
    }
    backlogReported_ = true;
    log::error(kWireLogTag, log::format("send backlog hit %d — peer not draining, declaring link dead", kBacklogLimit));
    report(QStringLiteral("peer stopped reading (send backlog)"));
}

void SyncWire::report(const QString& reason) {
    // Copied for the same reason as the message handler: the call may destroy the wire and the
    // member with it.
    const CloseHandler handler = onClosed_;
    if (handler) {
        handler(reason);
    }
}

bool SyncWire::isCancelled() const {
    if (!socket_ || !socket_->isOpen()) {
        return true;
    }
    return !streamEnded_ && socket_->state() != QAbstractSocket::ConnectedState;
}

quint32 SyncWire::largestFrameLength() const {
    return peerProvedKeys_ ? SyncFrame::kLargestLength : SyncFrame::kLargestLengthBeforeKeys;
}

}  // namespace orvelo
