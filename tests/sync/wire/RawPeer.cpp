/*
 * Drives a blocking socket without an event loop: writes wait until the kernel has the bytes, and
 * reads feed a SyncFrameReader until it yields an item. The stream starts with the nonce, so it is
 * taken and kept before any frame is read.
 */
#include "RawPeer.h"

#include "Patience.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace orvelo::test {

RawPeer::RawPeer(qintptr descriptor) { socket_.setSocketDescriptor(descriptor); }

void RawPeer::write(QByteArrayView bytes) {
    socket_.write(bytes.data(), bytes.size());
    const QDeadlineTimer deadline(kPatience);
    while (socket_.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket_.waitForBytesWritten(int(deadline.remainingTime()))) {
            break;
        }
    }
    EXPECT_EQ(socket_.bytesToWrite(), 0) << "the wire stopped taking bytes";
}

void RawPeer::close() {
    socket_.disconnectFromHost();
    // Disconnecting may already be complete at this point, and then there is nothing to wait for.
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.waitForDisconnected(kPatienceMs);
    }
}

QByteArray RawPeer::wireNonce() {
    if (wireNonce_.isEmpty()) {
        SyncFrameReader::Item item = nextItem();
        if (auto* nonce = std::get_if<SyncFrameReader::PeerNonce>(&item)) {
            wireNonce_ = nonce->nonce;
        }
    }
    return wireNonce_;
}

std::optional<SyncFrame> RawPeer::readFrame() {
    // Takes the nonce off the stream first; otherwise it would be the next item and the result
    // would be nullopt.
    wireNonce();
    SyncFrameReader::Item item = nextItem();
    if (auto* frame = std::get_if<SyncFrame>(&item)) {
        return std::move(*frame);
    }
    return std::nullopt;
}

SyncCrypto::ConnectionKeys RawPeer::introduce(QByteArrayView secret, QByteArray ownNonce) {
    write(ownNonce);
    return SyncCrypto::connectionKeys(secret, ownNonce, wireNonce());
}

SyncFrameReader::Item RawPeer::nextItem() {
    const QDeadlineTimer deadline(kPatience);
    for (;;) {
        SyncFrameReader::Item item = reader_.next(SyncFrame::kLargestLength);
        if (!std::holds_alternative<SyncFrameReader::NeedMore>(item) || deadline.hasExpired()) {
            return item;
        }
        // A wait that fails while still connected goes round again, and the deadline check above
        // ends it.
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(int(deadline.remainingTime())) &&
            socket_.state() != QAbstractSocket::ConnectedState) {
            return item;  // the wire's side is gone
        }
        reader_.append(socket_.readAll());
    }
}

}  // namespace orvelo::test
