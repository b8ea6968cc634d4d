/*
 * Builds, seals and opens the frames of the control link and lays them out as bytes. `sealed` and
 * `opened` must arrive at the same header, which they do by deriving it from the body size and
 * `seq` through the same helpers.
 */
#include "sync/wire/SyncFrame.h"

#include "sync/crypto/SyncCrypto.h"

#include <QtEndian>

namespace orvelo {

static_assert(SyncFrame::kTagBytes == SyncCrypto::kTagBytes);

QByteArray SyncFrame::header(quint32 length, quint64 seq) {
    // The two writes fill all 12 bytes, 4 and then 8, so nothing uninitialised is left.
    QByteArray bytes(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    qToBigEndian(seq, bytes.data() + kLengthFieldBytes);
    return bytes;
}

SyncFrame SyncFrame::unsealed(quint64 seq, QByteArray body) {
    return SyncFrame{seq, QByteArray(kTagBytes, '\0'), std::move(body)};
}

SyncFrame SyncFrame::sealed(QByteArrayView key, quint64 seq, QByteArrayView plainBody) {
    SyncFrame frame{seq, {}, {}};
    // L is taken from the plain text because the ciphertext has the same length: a 10-byte body
    // gives L 34 and a frame of 38 bytes.
    frame.body = SyncCrypto::seal(key, seq, header(lengthFor(plainBody.size()), seq), plainBody, frame.tag);
    return frame;
}

std::optional<QByteArray> SyncFrame::opened(QByteArrayView key) const {
    return SyncCrypto::open(key, seq, header(lengthFor(body.size()), seq), body, tag);
}

QByteArray SyncFrame::bytes() const {
    QByteArray bytes;
    bytes.reserve(kLengthFieldBytes + kLengthOverhead + body.size());
    bytes += header(lengthFor(body.size()), seq);
    bytes += tag;
    bytes += body;
    return bytes;
}

}  // namespace orvelo
