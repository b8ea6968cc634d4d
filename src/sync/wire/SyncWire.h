#pragma once

// The control link over one TCP connection. Each side first writes a fresh 32-byte
// connection nonce, then frames (SyncFrame), each carrying one message. Once the wire has
// the link secret and the peer's nonce, every frame in each direction is sealed under a key
// of its own for this connection (SyncCrypto::connectionKeys); before that (pairing, an
// unpaired machine) frames travel unsealed and their messages arrive unauthenticated.
//
// Every failure reaches the owner as a close-reason text through onClosed, which may come
// more than once; the wire never closes the socket, the owner does. The wire, its socket and
// every call to it belong to one thread with an event loop, the link's thread.

#include "sync/crypto/SyncCrypto.h"
#include "sync/model/SyncMessage.h"
#include "sync/wire/SyncFrameReader.h"
#include "sync/wire/SyncSendBacklog.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <deque>
#include <functional>
#include <optional>

namespace orvelo {

class SyncWire : public QObject {
    Q_OBJECT
public:
    using MessageHandler = std::function<void(const SyncMessage& message, bool authenticated)>;
    using CloseHandler = std::function<void(const QString& reason)>;

    // Frames sent but not yet out of the socket's buffer (or held for the peer's nonce)
    // beyond which a peer counts as no longer reading.
    static constexpr int kBacklogLimit = 64;

    // The socket is connected and stays the caller's. An empty secret is no secret.
    explicit SyncWire(QTcpSocket* socket, QByteArray secret = {}, QObject* parent = nullptr);

    // Called once for every accepted frame, in order. authenticated is true only for a
    // frame that opened under this connection's keys.
    void setOnMessage(MessageHandler handler) { onMessage_ = std::move(handler); }
    // Called with the reason the connection failed; the owner tears it down.
    void setOnClosed(CloseHandler handler) { onClosed_ = std::move(handler); }

    const QByteArray& secret() const { return secret_; }
    // Applies from the next frame built or read, even one already received (pairing sets
    // it inside onMessage).
    void setSecret(QByteArray secret);

    // Writes this side's nonce and begins reading. Called once.
    void start();

    // Builds and sends the frame of one message. A message that cannot be encoded is dropped
    // without using a sequence number; other failures reach onClosed.
    void send(const SyncMessage& message);

private:
    struct HeldFrame {
        quint64 seq;
        QByteArray body;
    };

    void readAvailable();
    void deliverBuffered();
    void acceptPeerNonce(QByteArray nonce);
    void handleFrame(SyncFrame frame);
    void handleSocketError(QAbstractSocket::SocketError error);
    void noteBytesWritten(qint64 bytes);

    // Derives the connection keys when both the secret and the peer's nonce are known.
    void updateKeys();
    bool canWriteFrames() const;
    void writeHeldFrames();
    void writeFrame(quint64 seq, QByteArrayView body);
    bool backlogFull() const;
    void reportBacklog();
    void report(const QString& reason);
    // The owner closed the socket, or dropped it.
    bool isCancelled() const;
    quint32 largestFrameLength() const;

    QPointer<QTcpSocket> socket_;
    QByteArray secret_;
    const QByteArray ownNonce_;
    QByteArray peerNonce_;
    std::optional<SyncCrypto::ConnectionKeys> keys_;
    // A frame from the peer opened under keys_: the peer holds the secret. Until then frames
    // stay within the bound of an unauthenticated connection, since a nonce alone proves nothing.
    bool peerProvedKeys_ = false;
    // No frame can be sealed or opened on this connection; already reported.
    bool connectionUnusable_ = false;
    bool started_ = false;
    bool streamEnded_ = false;
    bool delivering_ = false;

    quint64 sendSeq_ = 0;
    quint64 lastReceivedSeq_ = 0;
    std::deque<HeldFrame> held_;  // waiting for the start or the peer's nonce
    SyncSendBacklog backlog_;
    bool backlogReported_ = false;

    SyncFrameReader reader_;
    MessageHandler onMessage_;
    CloseHandler onClosed_;
};

}  // namespace orvelo
