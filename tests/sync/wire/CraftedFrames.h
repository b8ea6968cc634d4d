#pragma once

// The bytes a hostile peer writes, built from the frame's own helpers.

#include "TestMessages.h"
#include "sync/model/SyncMessageCodec.h"
#include "sync/wire/SyncFrame.h"

#include <QtEndian>

namespace orvelo::test {

inline QByteArray markerBody(qint64 marker) { return encodeSyncMessage(markerMessage(marker)).value(); }

inline QByteArray plainFrame(quint64 seq, qint64 marker) {
    return SyncFrame::unsealed(seq, markerBody(marker)).bytes();
}

inline QByteArray sealedFrame(QByteArrayView key, quint64 seq, qint64 marker) {
    return SyncFrame::sealed(key, seq, markerBody(marker)).bytes();
}

// A length field announcing L, and nothing of the frame after it.
inline QByteArray lengthField(quint32 length) {
    QByteArray bytes(SyncFrame::kLengthFieldBytes, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

// The frame with one bit of byte `at` flipped.
inline QByteArray flipped(QByteArray frame, qsizetype at) {
    frame[at] = char(frame[at] ^ 0x04);
    return frame;
}

}  // namespace orvelo::test
