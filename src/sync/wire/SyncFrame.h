#pragma once

// One frame of the Primary/Backup control link, all integers big-endian:
//
//   offset  size  field
//   0       4     L: the number of bytes after this field, 8 + 16 + body length
//   4       8     seq: the frame's sequence number, 1 for a connection's first frame
//   12      16    tag: the ChaCha20-Poly1305 tag of a sealed frame, 16 zero bytes otherwise
//   28      L-24  body: the JSON text of one message, or its ciphertext (the same length)
//
// The 12 header bytes (L and seq) are the associated data of a sealed frame, so that
// neither its length nor its sequence number can be changed without the tag failing.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace orvelo {

struct SyncFrame {
    static constexpr int kLengthFieldBytes = 4;
    static constexpr int kSeqBytes = 8;
    static constexpr int kTagBytes = 16;
    static constexpr int kHeaderBytes = kLengthFieldBytes + kSeqBytes;
    // What L counts besides the body.
    static constexpr int kLengthOverhead = kSeqBytes + kTagBytes;
    // A body of one byte.
    static constexpr quint32 kSmallestLength = kLengthOverhead + 1;
    static constexpr quint32 kLargestLength = (1u << 23) - 1;
    // Until a frame from the peer has opened under the connection's keys nobody is
    // authenticated: a whole frame, its length field included, is then at most 64 KiB, plenty
    // for the pairing messages and the hello.
    static constexpr quint32 kLargestLengthBeforeKeys = 64 * 1024 - kLengthFieldBytes;

    quint64 seq = 0;
    QByteArray tag;   // kTagBytes
    QByteArray body;  // plain JSON text or ciphertext

    // L of a frame with a body of this many bytes.
    static quint32 lengthFor(qsizetype bodyBytes) { return static_cast<quint32>(kLengthOverhead + bodyBytes); }
    // The 12 header bytes: L and seq.
    static QByteArray header(quint32 length, quint64 seq);

    // A frame carrying the body as it is, with a zero tag.
    static SyncFrame unsealed(quint64 seq, QByteArray body);
    // A frame carrying the body sealed under the key, the header as associated data.
    static SyncFrame sealed(QByteArrayView key, quint64 seq, QByteArrayView plainBody);

    // The plain body when the tag matches the key, seq, header and ciphertext; nullopt otherwise.
    std::optional<QByteArray> opened(QByteArrayView key) const;
    // The frame as it goes on the wire.
    QByteArray bytes() const;
};

}  // namespace orvelo
