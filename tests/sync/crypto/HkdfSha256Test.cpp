/*
 * Runs HKDF with SHA-256 on published inputs and compares the derived bytes exactly, once with
 * salt and info and once with both empty.
 */
#include "CryptoTestBytes.h"
#include "sync/crypto/HkdfSha256.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

// RFC 5869, appendix A, the SHA-256 cases with and without salt and info.
TEST(HkdfSha256, MatchesTheRfcVectors) {
    struct Case {
        const char* name;
        QByteArray inputKey, salt, info;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"A.1 basic", test::bytesFromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
         test::bytesFromHex("000102030405060708090a0b0c"), test::bytesFromHex("f0f1f2f3f4f5f6f7f8f9"),
         test::bytesFromHex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865")},
        {"A.3 no salt, no info", test::bytesFromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), QByteArray(),
         QByteArray(),
         test::bytesFromHex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wanted length is taken from the expected bytes, 42 in both cases. That is more than
        // one 32-byte SHA-256 output, so a second block has to be chained on and cut to its first
        // 10 bytes.
        EXPECT_EQ(hkdfSha256(c.inputKey, c.salt, c.info, static_cast<int>(c.expected.size())), c.expected);
    }
}

}  // namespace
}  // namespace orvelo
