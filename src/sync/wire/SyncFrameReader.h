#pragma once

// Turns the bytes a control-link connection receives, in whatever pieces they arrive, into
// the peer's connection nonce and then its frames, one at a time, or into the reason the
// connection cannot be read any further. It owns no socket, so that it can be fed from
// anywhere (the wire, a test, a fuzzer).

#include "sync/wire/SyncFrame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

namespace orvelo {

class SyncFrameReader {
public:
    // Nothing more to hand out until more bytes arrive.
    struct NeedMore {};
    // The peer's connection nonce, the first bytes of the stream; comes once.
    struct PeerNonce {
        QByteArray nonce;
    };
    // The reader has stopped for good; any later bytes are ignored.
    struct Stopped {
        QString reason;
    };
    using Item = std::variant<NeedMore, PeerNonce, SyncFrame, Stopped>;

    // Keeps the bytes for `next`; ignored once stopped.
    void append(QByteArrayView bytes);

    // The next item from the bytes appended so far. A frame whose L lies outside
    // kSmallestLength..largestLength stops the reader with "bad frame length " and L; the
    // bound is the caller's, as it changes once the peer has proved the keys.
    Item next(quint32 largestLength);

    // The stream ended: "peer closed" before a frame's body began (the nonce cut short
    // counts too), "peer closed mid-frame" inside one. nullopt when already stopped.
    std::optional<QString> endOfStream();
    // Reading failed with the transport's description of the error.
    std::optional<QString> readError(const QString& description);

    bool isStopped() const { return stage_ == Stage::stopped; }

private:
    enum class Stage { nonce, header, body, stopped };

    QByteArrayView unread() const { return QByteArrayView(buffer_).sliced(position_); }
    QByteArray take(qsizetype count);
    Stopped stop(QString reason);

    Stage stage_ = Stage::nonce;
    quint32 length_ = 0;  // L of the frame whose body is awaited
    QByteArray buffer_;
    qsizetype position_ = 0;  // bytes of buffer_ already taken
};

}  // namespace orvelo
