#pragma once

// The hostile side of a connection to a SyncWire: a plain socket on the test's thread that
// writes whatever bytes a case crafts and reads the wire's nonce and frames as they come.

#include "sync/crypto/SyncCrypto.h"
#include "sync/wire/SyncFrame.h"
#include "sync/wire/SyncFrameReader.h"

#include <QByteArray>
#include <QTcpSocket>

#include <optional>

namespace orvelo::test {

class RawPeer {
public:
    explicit RawPeer(qintptr descriptor);

    // Every byte handed to the kernel before it returns.
    void write(QByteArrayView bytes);
    void writeFrame(const SyncFrame& frame) { write(frame.bytes()); }
    // Ends the stream (FIN), as a peer that closes does.
    void close();

    // The wire's connection nonce, read once.
    QByteArray wireNonce();
    // The wire's next frame; nullopt when none came within the patience.
    std::optional<SyncFrame> readFrame();

    // Sends this peer's own nonce and returns the keys of this connection as the peer of a
    // wire holding this secret sees them: sendKey is the key the wire opens with.
    SyncCrypto::ConnectionKeys introduce(QByteArrayView secret, QByteArray ownNonce = SyncCrypto::randomNonce());

    QTcpSocket& socket() { return socket_; }

private:
    // The next item the stream gives, waiting for bytes as long as the patience allows.
    SyncFrameReader::Item nextItem();

    QTcpSocket socket_;
    SyncFrameReader reader_;
    QByteArray wireNonce_;
};

}  // namespace orvelo::test
