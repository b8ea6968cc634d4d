/*
 * Reads one stream through SyncFrameReader twice, whole and in small pieces, and requires the same
 * nonce, frames and closing reason from both. The frames of the whole reading are then laid end to
 * end against the stream, and with keys each body is also sealed, read back and opened. Last, the
 * reason the reader gave for stopping is checked. A broken rule aborts the process, which is how
 * the fuzzer learns of it.
 */
#include "SyncFrameStreamFuzzInput.h"

#include "sync/crypto/SyncCrypto.h"
#include "sync/model/SyncMessageCodec.h"
#include "sync/wire/SyncFrame.h"
#include "sync/wire/SyncFrameReader.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace orvelo;

const QByteArray kFuzzNonce(SyncCrypto::kNonceBytes, '\x6e');
const QByteArray kFuzzKey(SyncCrypto::kKeyBytes, '\x4b');

void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "sync frame stream fuzz property broken: %s\n", property);
        std::abort();
    }
}

struct Reading {
    QByteArray nonce;
    std::vector<SyncFrame> frames;
    std::optional<QString> reason;
};

// Everything the reader gives for the stream read in pieces of pieceBytes, then its end.
Reading readInPieces(QByteArrayView stream, qsizetype pieceBytes, quint32 largestLength) {
    SyncFrameReader reader;
    Reading reading;
    // The last piece is whatever remains: 100 bytes in pieces of 64 arrive as 64 and 36. Once the
    // reader has stopped, nothing more is appended.
    for (qsizetype at = 0; at < stream.size() && !reading.reason; at += pieceBytes) {
        reader.append(stream.sliced(at, std::min(pieceBytes, stream.size() - at)));
        for (;;) {
            SyncFrameReader::Item item = reader.next(largestLength);
            if (auto* nonce = std::get_if<SyncFrameReader::PeerNonce>(&item)) {
                require(reading.nonce.isEmpty() && reading.frames.empty(), "the nonce comes once, first");
                reading.nonce = nonce->nonce;
            } else if (auto* frame = std::get_if<SyncFrame>(&item)) {
                reading.frames.push_back(std::move(*frame));
            } else if (auto* stopped = std::get_if<SyncFrameReader::Stopped>(&item)) {
                reading.reason = stopped->reason;
                break;
            } else {
                break;
            }
        }
    }
    // The end is told only to a reader that has not stopped by itself; either way, a further
    // endOfStream must give no reason.
    if (!reading.reason) {
        reading.reason = reader.endOfStream();
    }
    require(reader.isStopped() && !reader.endOfStream(), "a reader stops once");
    return reading;
}

bool sameFrames(const std::vector<SyncFrame>& a, const std::vector<SyncFrame>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].seq != b[i].seq || a[i].tag != b[i].tag || a[i].body != b[i].body) return false;
    }
    return true;
}

// A body sealed under the connection's key comes back whole through a reader, and not at
// all once its tag is touched; whatever it says then goes to the message reader.
void sealAndOpen(const SyncFrame& frame) {
    const SyncFrame sealed = SyncFrame::sealed(kFuzzKey, frame.seq, frame.body);
    const Reading reading = readInPieces(kFuzzNonce + sealed.bytes(), 4096, SyncFrame::kLargestLength);
    require(reading.frames.size() == 1, "a sealed frame reads back as one frame");
    require(reading.frames[0].opened(kFuzzKey) == frame.body, "a sealed frame opens to its body");
    SyncFrame tampered = reading.frames[0];
    // Flipping the lowest bit always changes the byte, where writing a fixed value could match
    // what the tag already holds.
    tampered.tag[0] = char(tampered.tag[0] ^ 1);
    require(!tampered.opened(kFuzzKey), "a touched tag never opens");
}

}  // namespace

void exerciseSyncFrameStream(std::span<const std::byte> input) {
    if (input.empty()) {
        return;
    }
    const auto choice = static_cast<unsigned char>(input[0]);
    const bool keyed = (choice & 1) != 0;
    // The upper seven bits give 0 to 127, and the added 1 keeps a piece from being empty, which
    // would leave the reading loop in place for ever. A choice of 7 means keys and pieces of 4
    // bytes.
    const qsizetype pieceBytes = (choice >> 1) + 1;
    const quint32 largestLength = keyed ? SyncFrame::kLargestLength : SyncFrame::kLargestLengthBeforeKeys;
    const QByteArray stream =
        kFuzzNonce + QByteArray(reinterpret_cast<const char*>(input.data()) + 1, qsizetype(input.size()) - 1);

    const Reading whole = readInPieces(stream, stream.size(), largestLength);
    const Reading split = readInPieces(stream, pieceBytes, largestLength);
    require(whole.nonce == kFuzzNonce && split.nonce == kFuzzNonce, "the nonce is the first 32 bytes");
    require(sameFrames(whole.frames, split.frames) && whole.reason == split.reason,
            "the split of the reads changes nothing");

    // Each frame is exactly the bytes it came from, one after the other.
    qsizetype at = kFuzzNonce.size();
    for (const SyncFrame& frame : whole.frames) {
        const QByteArray bytes = frame.bytes();
        require(bytes.size() <= SyncFrame::kLengthFieldBytes + qsizetype(largestLength), "a frame stays in its bound");
        require(QByteArrayView(stream).sliced(at, bytes.size()) == bytes, "a frame is the bytes it was read from");
        // Steps over the whole frame, so bytes skipped or read twice show up as a mismatch at the
        // next frame.
        at += bytes.size();
        if (keyed) {
            sealAndOpen(frame);
        }
        // The result is dropped: the call is made for how the decoder copes with arbitrary bytes,
        // with keys or without.
        decodeSyncMessage(frame.body);
    }
    const QString reason = whole.reason.value_or(QString());
    if (reason.startsWith(u"bad frame length ")) {
        // Cuts off the prefix's 17 characters to leave the refused length, so this check depends
        // on the reader's exact wording.
        const qulonglong length = reason.sliced(17).toULongLong();
        require(length < SyncFrame::kSmallestLength || length > largestLength,
                "only a length out of bounds is refused");
    } else {
        require(reason == u"peer closed" || reason == u"peer closed mid-frame", "the stream ends with a known reason");
    }
}
