/*
 * Covers reading an OSC argument as a whole number, showing a message's arguments as text, and
 * writing padded strings into a buffer. Each area is a table of values and expected results, and
 * one complete message is also compared byte by byte. The tests keep no shared state.
 */
#include "NonFiniteDoubles.h"
#include "OSCBytes.h"
#include "remote/osc/OSCEncode.h"
#include "remote/osc/OSCMessage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(OSCArgAsInt, RoundsHalvesAwayAndRefusesWhatHasNoWholeValue) {
    struct Case {
        const char* name;
        OSCArg arg;
        std::optional<std::int64_t> expected;
    };
    // An int64 passes through a double before the range check. 2^53 + 1 has no exact double and
    // comes back as 2^53; the largest int64, 2^63 - 1, rounds up to 2^63, which no longer fits and
    // gives no value, while the smallest is exactly -2^63 and survives.
    const std::vector<Case> cases{
        {"int", OSCArg(std::int32_t{-7}), -7},
        {"int64", OSCArg(std::int64_t{1} << 40), std::int64_t{1} << 40},
        {"int64 beyond 2^53 goes through a double", OSCArg((std::int64_t{1} << 53) + 1), std::int64_t{1} << 53},
        {"largest int64 rounds up to 2^63", OSCArg(std::numeric_limits<std::int64_t>::max()), std::nullopt},
        {"smallest int64", OSCArg(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min()},
        {"float 2.5", OSCArg(2.5f), 3},
        {"double -2.5", OSCArg(-2.5), -3},
        {"double 2.4", OSCArg(2.4), 2},
        {"bool true", OSCArg(true), 1},
        {"bool false", OSCArg(false), 0},
        {"string 3", OSCArg(QStringLiteral("3")), std::nullopt},
        {"null", OSCArg(OSCArg::Null{}), std::nullopt},
        {"impulse", OSCArg(OSCArg::Impulse{}), std::nullopt},
        {"NaN float", OSCArg(std::numeric_limits<float>::quiet_NaN()), std::nullopt},
        {"infinite double", OSCArg(-kInf), std::nullopt},
        {"double beyond the range", OSCArg(1e19), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.arg.asInt(), c.expected);
    }
}

TEST(OSCMessageArgsDisplay, ShowsEachArgumentAsTheLogDoes) {
    struct Case {
        std::vector<OSCArg> args;
        const char* expected;
    };
    // A float shows the digits of its own type: 0.1f reads 0.1, not the longer number it becomes
    // as a double.
    const std::vector<Case> cases{
        {{}, ""},
        {{OSCArg(true), OSCArg(false), OSCArg(OSCArg::Null{}), OSCArg(OSCArg::Impulse{})}, "true false nil impulse"},
        {{OSCArg(std::int32_t{-12}), OSCArg(std::int64_t{9000000000})}, "-12 9000000000"},
        {{OSCArg(1.0f), OSCArg(1.0), OSCArg(-0.0)}, "1.0 1.0 -0.0"},
        {{OSCArg(0.1f), OSCArg(0.1), OSCArg(2.5)}, "0.1 0.1 2.5"},
        {{OSCArg(kNaN), OSCArg(kInf), OSCArg(-kInf)}, "nan inf -inf"},
        {{OSCArg(-kNaN)}, "nan"},
        {{OSCArg(QStringLiteral("say \"hi\""))}, "\"say \"hi\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ((OSCMessage{QStringLiteral("/a"), c.args}.argsDisplay()), QString::fromUtf8(c.expected));
    }
}

TEST(OSCEncode, PadsEachStringOnItsOwnToFourBytes) {
    struct Case {
        const char* text;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"", QByteArray(4, '\0')},
        {"abc", QByteArray("abc\0", 4)},
        {"abcd", QByteArray("abcd\0\0\0\0", 8)},
        {"\xc3\xa9", QByteArray("\xc3\xa9\0\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The byte already there puts the string at an odd offset, so padding worked out from the
        // buffer's length instead of the string's would fail.
        QByteArray buffer("x");
        appendOSCString(QString::fromUtf8(c.text), buffer);
        EXPECT_EQ(buffer, QByteArray("x") + c.expected);
    }
}

TEST(OSCEncode, AOneStringMessageIsThreeOSCStrings) {
    // The three strings take 12, 4 and 12 bytes, and 28 is passed because the text contains NULs.
    // The literal must stay split before the time: a \0 followed directly by 00 would be read as
    // one octal escape.
    const QByteArray expected(
        "/timecode\0\0\0,s\0\0"
        "00:01:05\0\0\0\0",
        28);
    EXPECT_EQ(oneStringMessage(QStringLiteral("/timecode"), QStringLiteral("00:01:05")), expected);
}

}  // namespace
