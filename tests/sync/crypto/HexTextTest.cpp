/*
 * Checks the hex text conversion in both directions: bytes to lower-case text, and text in either
 * case back to bytes. Reading returns an optional, so malformed text is told apart from empty
 * text, which is valid and gives empty bytes. A round trip over all 256 byte values ties the two
 * functions together.
 */
#include "CryptoTestBytes.h"
#include "sync/crypto/HexText.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvelo {
namespace {

TEST(HexString, WritesTwoLowerCaseDigitsPerByteHighNibbleFirst) {
    EXPECT_EQ(hexString(QByteArray()), QString());
    // The length is given because the data holds a NUL, where a plain C string would end after two
    // bytes.
    EXPECT_EQ(hexString(QByteArray("\x0a\xff\x00\x9c", 4)), QStringLiteral("0aff009c"));
    EXPECT_EQ(hexString(QByteArray(32, '\x5a')).size(), 64);
}

TEST(BytesFromHexString, ReadsEitherCaseAndRefusesAnythingElse) {
    struct Case {
        const char* name;
        QString text;
        std::optional<QByteArray> expected;
    };
    // The non-ASCII rows hold characters that Unicode counts as digits or letters, so a reader
    // relying on a general digit test could let them through. The 0x prefix has an even length, so
    // only its x can give it away.
    const std::vector<Case> cases{
        {"empty text gives empty bytes", QString(), QByteArray()},
        {"upper case", QStringLiteral("0A"), QByteArray("\x0a", 1)},
        {"lower case", QStringLiteral("0a"), QByteArray("\x0a", 1)},
        {"mixed case, high nibble first", QStringLiteral("fF00aB"), QByteArray("\xff\x00\xab", 3)},
        {"odd length", QStringLiteral("abc"), std::nullopt},
        {"one character", QStringLiteral("a"), std::nullopt},
        {"letter beyond f", QStringLiteral("0g"), std::nullopt},
        {"two spaces", QStringLiteral("  "), std::nullopt},
        {"prefix", QStringLiteral("0x0a"), std::nullopt},
        {"separator", QStringLiteral("0a:0b"), std::nullopt},
        {"trailing newline", QStringLiteral("0a\n"), std::nullopt},
        {"Arabic-Indic digits", QStringLiteral("\u0661\u0662"), std::nullopt},
        {"full-width letters", QStringLiteral("\uff21\uff22"), std::nullopt},
        {"NUL", QString(2, QChar(0)), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> bytes = bytesFromHexString(c.text);
        // Stops the case on a mismatch, so the expected value is only read below when it exists.
        ASSERT_EQ(bytes.has_value(), c.expected.has_value());
        if (bytes) {
            EXPECT_EQ(*bytes, *c.expected);
        }
    }
}

TEST(BytesFromHexString, ReadsBackEveryByteValue) {
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value) everyByte.append(static_cast<char>(value));
    EXPECT_EQ(bytesFromHexString(hexString(everyByte)), everyByte);
    // Upper-casing changes the letters a to f only, and the same bytes must come back.
    EXPECT_EQ(bytesFromHexString(hexString(everyByte).toUpper()), everyByte);
}

}  // namespace
}  // namespace orvelo
