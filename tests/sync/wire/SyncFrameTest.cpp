/*
 * Checks the byte layout that bytes() writes, and that opened() returns the plaintext only for the
 * sealing key and unaltered fields. No socket is involved. The literal offsets follow from that
 * layout: a 4-byte length, the seq up to byte 12, the tag up to byte 28, then the body.
 */
#include "sync/wire/SyncFrame.h"

#include "sync/crypto/SyncCrypto.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

const QByteArray kSealKey(32, '\x42');
const QByteArray kOtherKey(32, '\x43');

TEST(SyncFrame, AnUnsealedFrameCarriesItsLengthSeqAZeroTagAndTheBody) {
    const QByteArray body(20, 'b');
    const QByteArray bytes = SyncFrame::unsealed(1, body).bytes();
    // The length field leaves out its own four bytes: 8 of seq, 16 of tag and 20 of body make 44,
    // which is 0x2c.
    EXPECT_EQ(bytes.first(12), QByteArray::fromHex("0000002c"
                                                   "0000000000000001"));
    EXPECT_EQ(bytes.sliced(12, 16), QByteArray(16, '\0'));
    EXPECT_EQ(bytes.sliced(28), body);
    EXPECT_EQ(SyncFrame::header(0x01020304, 0x05060708090a0b0cull), QByteArray::fromHex("01020304"
                                                                                        "05060708090a0b0c"));
}

TEST(SyncFrame, ASealedFrameOpensOnlyUnderItsKeyAndUntouched) {
    const QByteArray plain = QByteArrayLiteral("{\"playReady\":{\"_0\":{\"handshake\":7}}}");
    const SyncFrame sealed = SyncFrame::sealed(kSealKey, 7, plain);
    EXPECT_EQ(sealed.body.size(), plain.size());
    EXPECT_NE(sealed.body, plain);
    EXPECT_NE(sealed.tag, QByteArray(16, '\0'));
    EXPECT_EQ(sealed.opened(kSealKey), plain);
    EXPECT_EQ(sealed.opened(kOtherKey), std::nullopt);

    // One bit flipped anywhere in the frame as it travels: its seq, its tag or its body.
    const QByteArray bytes = sealed.bytes();
    // A changed length changes where the body ends: the shorter body below.
    for (qsizetype at = SyncFrame::kLengthFieldBytes; at < bytes.size(); ++at) {
        SCOPED_TRACE(at);
        SyncFrame tampered = sealed;
        if (at < 12) {
            // The seq is written big-endian, so byte 4 of the frame is its top byte (shift 56) and
            // byte 11 its lowest (shift 0).
            tampered.seq ^= quint64(1) << (8 * (11 - at));
        } else if (at < 28) {
            tampered.tag[at - 12] = char(tampered.tag[at - 12] ^ 0x10);
        } else {
            tampered.body[at - 28] = char(tampered.body[at - 28] ^ 0x01);
        }
        EXPECT_EQ(tampered.opened(kSealKey), std::nullopt);
    }
    // The tag still belongs to the full body, so a body cut by one byte must not open.
    SyncFrame shorter = sealed;
    shorter.body.chop(1);
    EXPECT_EQ(shorter.opened(kSealKey), std::nullopt);
}

}  // namespace
}  // namespace orvelo
