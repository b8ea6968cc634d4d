/*
 * Tests the reader that cuts a byte stream into the peer's nonce and its frames, without any
 * socket. Most cases go through readStream, which plays the connection: it appends pieces, drains
 * the items after each one and finally reports the end of the stream. The outcome holds what was
 * read and the reason for stopping, and the tests compare both.
 */
#include "sync/wire/SyncFrameReader.h"

#include "CraftedFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo {
namespace {

const QByteArray kStreamNonce(32, '\x5a');

using test::lengthField;

// The content depends on seq, so swapped frames are noticed: seq 1 gives a body of 'b', seq 9 one
// of 'j'. The first tag byte differs from the rest, which reveals a tag cut at the wrong place.
SyncFrame frameWith(quint64 seq, qsizetype bodyBytes) {
    SyncFrame frame{seq, QByteArray(SyncFrame::kTagBytes, char(seq)), QByteArray(bodyBytes, char('a' + seq % 26))};
    frame.tag[0] = '\x7f';
    return frame;
}

struct Outcome {
    QByteArray nonce;
    std::vector<SyncFrame> frames;
    std::optional<QString> reason;
};

// Feeds the stream in pieces of pieceBytes, taking every item after each piece, then ends it.
Outcome readStream(QByteArrayView stream, qsizetype pieceBytes, quint32 largestLength = SyncFrame::kLargestLength) {
    SyncFrameReader reader;
    Outcome outcome;
    // The last piece may be shorter, and feeding ends as soon as the reader has stopped.
    for (qsizetype at = 0; at < stream.size() && !outcome.reason; at += pieceBytes) {
        reader.append(stream.sliced(at, std::min(pieceBytes, stream.size() - at)));
        for (;;) {
            // One append can complete several items and next() gives one at a time, so it is
            // called until it asks for more bytes or stops.
            SyncFrameReader::Item item = reader.next(largestLength);
            if (auto* nonce = std::get_if<SyncFrameReader::PeerNonce>(&item)) {
                outcome.nonce = nonce->nonce;
            } else if (auto* frame = std::get_if<SyncFrame>(&item)) {
                outcome.frames.push_back(*frame);
            } else if (auto* stopped = std::get_if<SyncFrameReader::Stopped>(&item)) {
                outcome.reason = stopped->reason;
                break;
            } else {
                break;
            }
        }
    }
    // A reader that stopped has already given its reason; the end of the stream is reported to one
    // still running.
    if (!outcome.reason) {
        outcome.reason = reader.endOfStream();
    }
    return outcome;
}

void expectSameFrames(const std::vector<SyncFrame>& read, const std::vector<SyncFrame>& sent) {
    ASSERT_EQ(read.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(read[i].seq, sent[i].seq);
        EXPECT_EQ(read[i].tag, sent[i].tag);
        EXPECT_EQ(read[i].body, sent[i].body);
    }
}

TEST(SyncFrameReader, GivesTheNonceAndEveryFrameHoweverTheBytesAreSplit) {
    // The jump from seq 2 to 9 is deliberate input: the reader passes numbers on and doesn't judge
    // their order.
    const std::vector<SyncFrame> sent{frameWith(1, 1), frameWith(2, 20), frameWith(9, 3000), frameWith(10, 77)};
    QByteArray stream = kStreamNonce;
    for (const SyncFrame& frame : sent) stream += frame.bytes();
    // Pieces of 31, 32 and 33 bytes end just before, at and just after the end of the nonce. The
    // stream has 3242 bytes, so the two largest sizes deliver it in one piece.
    for (const qsizetype piece : {1, 2, 3, 5, 7, 13, 31, 32, 33, 1000, 4096, 1 << 20}) {
        SCOPED_TRACE(piece);
        const Outcome outcome = readStream(stream, piece);
        EXPECT_EQ(outcome.nonce, kStreamNonce);
        expectSameFrames(outcome.frames, sent);
        EXPECT_EQ(outcome.reason, QStringLiteral("peer closed"));
    }
}

TEST(SyncFrameReader, TakesLengthsInsideTheBoundAndStopsAtOthers) {
    struct Case {
        quint32 length;
        quint32 largest;
        const char* reason;  // nullptr: the frame is read
    };
    // The length counts 24 bytes besides the body, so 24 would mean an empty body and is refused,
    // while 25 carries one byte. The upper bound itself is allowed and depends on the limit passed
    // to next().
    const Case cases[] = {
        {0, SyncFrame::kLargestLength, "bad frame length 0"},
        {24, SyncFrame::kLargestLength, "bad frame length 24"},
        {25, SyncFrame::kLargestLength, nullptr},
        {65532, SyncFrame::kLargestLengthBeforeKeys, nullptr},
        {65533, SyncFrame::kLargestLengthBeforeKeys, "bad frame length 65533"},
        {8388607, SyncFrame::kLargestLength, nullptr},
        {8388608, SyncFrame::kLargestLength, "bad frame length 8388608"},
        {4294967295u, SyncFrame::kLargestLength, "bad frame length 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // A frame of that length (its length field alone when refused), then one more that
        // must not be read after a refusal.
        const QByteArray frame = lengthField(c.length) + QByteArray(c.reason ? 0 : c.length, '\x01');
        // In a refused case the nonce, the bad length and the following frame make 69 bytes and
        // arrive in one piece, so the reader already holds that frame when it stops.
        const Outcome outcome = readStream(kStreamNonce + frame + frameWith(7, 5).bytes(), 65536, c.largest);
        if (c.reason) {
            EXPECT_EQ(outcome.reason, QString::fromUtf8(c.reason));
            EXPECT_TRUE(outcome.frames.empty());
        } else {
            // The filler bytes form no genuine tag, yet the frame comes through: checking tags is
            // not the reader's task.
            ASSERT_EQ(outcome.frames.size(), 2u);
            EXPECT_EQ(outcome.frames[0].body.size(), qsizetype(c.length) - 24);
            EXPECT_EQ(outcome.reason, QStringLiteral("peer closed"));
        }
    }
}

TEST(SyncFrameReader, SaysWhereTheStreamEnded) {
    const QByteArray frame = frameWith(1, 20).bytes();
    struct Case {
        const char* name;
        QByteArray stream;
        const char* reason;
    };
    // The fourth byte of the length field is the border: with three the peer counts as closed
    // between frames, with four a frame has begun.
    const Case cases[] = {
        {"nothing", {}, "peer closed"},
        {"the nonce cut short", kStreamNonce.first(31), "peer closed"},
        {"the nonce alone", kStreamNonce, "peer closed"},
        {"between frames", kStreamNonce + frame, "peer closed"},
        {"inside a length field", kStreamNonce + frame.first(3), "peer closed"},
        {"right after a length field", kStreamNonce + frame.first(4), "peer closed mid-frame"},
        {"inside a frame", kStreamNonce + frame.first(frame.size() - 1), "peer closed mid-frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes come one at a time, so the reader has to keep its state across every possible
        // split.
        EXPECT_EQ(readStream(c.stream, 1).reason, QString::fromUtf8(c.reason));
    }
}

TEST(SyncFrameReader, NamesTheReadThatFailed) {
    SyncFrameReader beforeTheNonce;
    EXPECT_EQ(beforeTheNonce.readError(QStringLiteral("reset")), QStringLiteral("recv header: reset"));

    SyncFrameReader insideABody;
    // Ten bytes are the length field and six bytes of what it announces, so the reader is left
    // waiting inside the frame.
    insideABody.append(kStreamNonce + frameWith(1, 20).bytes().first(10));
    // Takes the nonce and lets the reader consume the length field; without this the error would
    // still be reported for the header.
    while (!std::holds_alternative<SyncFrameReader::NeedMore>(insideABody.next(SyncFrame::kLargestLength))) {
    }
    EXPECT_EQ(insideABody.readError(QStringLiteral("reset")), QStringLiteral("recv body: reset"));
    // Stopped: nothing more is reported or read.
    EXPECT_EQ(insideABody.endOfStream(), std::nullopt);
    // The first error has stopped the reader, so a second one gives no reason and the whole frame
    // appended next is never handed out.
    EXPECT_EQ(insideABody.readError(QStringLiteral("again")), std::nullopt);
    insideABody.append(frameWith(2, 5).bytes());
    EXPECT_TRUE(std::holds_alternative<SyncFrameReader::NeedMore>(insideABody.next(SyncFrame::kLargestLength)));
}

}  // namespace
}  // namespace orvelo
