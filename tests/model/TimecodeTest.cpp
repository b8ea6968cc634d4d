/*
 * Pins down how frame numbers turn into hours, minutes, seconds and frames labels and back, at
 * drop-frame and non-drop rates. Tables of cases go through format, parse, smartParse and
 * isDropFrameRate, and a sweep feeds what format writes into parse and expects the same frame
 * back. The calls are static, and no case depends on an earlier one. A semicolon before the frames
 * marks a drop-frame label, a colon a non-drop one.
 */
#include "model/Timecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace orvelo {
namespace {

// Exact fractions, not rounded decimals: 30000 / 1001 is about 29.97003, so ten minutes hold
// 17982.02 frames, which rounds to one drop-frame cycle.
constexpr double k23976 = 24000.0 / 1001.0;
constexpr double k2997 = 30000.0 / 1001.0;
constexpr double k5994 = 60000.0 / 1001.0;
constexpr double k11988 = 120000.0 / 1001.0;

struct FormatCase {
    double rate;
    bool dropFrame;
    std::int64_t frame;
    const char* text;
};

TEST(TimecodeFormat, MinuteTenMinuteAndHourBoundariesAtEveryRate) {
    const std::vector<FormatCase> cases = {
        {k23976, false, 1439, "00:00:59:23"}, {k23976, false, 1440, "00:01:00:00"},
        {24, false, 86400, "01:00:00:00"},    {25, false, -5, "00:00:00:00"},
        {25, false, 90000, "01:00:00:00"},    {25, false, 2160000, "24:00:00:00"},  // hours do not wrap
        {25, false, 9000000, "100:00:00:00"}, {k2997, true, 1799, "00:00:59;29"},
        {k2997, true, 1800, "00:01:00;02"},   {k2997, true, 3597, "00:01:59;29"},
        {k2997, true, 3598, "00:02:00;02"},   {k2997, true, 17981, "00:09:59;29"},
        {k2997, true, 17982, "00:10:00;00"},  {k2997, true, 17983, "00:10:00;01"},
        {k2997, true, 19782, "00:11:00;02"},  {k2997, true, 107892, "01:00:00;00"},
        {k2997, false, 1800, "00:01:00:00"},  {30, false, 1800, "00:01:00:00"},
        {30, false, 18000, "00:10:00:00"},    {50, false, 2999, "00:00:59:49"},
        {50, false, 180000, "01:00:00:00"},   {k5994, true, 3599, "00:00:59;59"},
        {k5994, true, 3600, "00:01:00;04"},   {k5994, true, 35964, "00:10:00;00"},
        {k5994, true, 215784, "01:00:00;00"}, {60, false, 216000, "01:00:00:00"},
        {0, false, 61, "00:01:01:00"},  // no rate counts one frame per second
        {-25, false, 61, "00:01:01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << (c.dropFrame ? " DF " : " ") << c.frame);
        EXPECT_EQ(Timecode::format(c.frame, c.rate, c.dropFrame), QString::fromLatin1(c.text));
    }
}

// The rate 1 / 2000 is positive, yet ten minutes of it are 0.3 frames, which round to none. The
// fallback counts one frame per second, so 61 frames read as one minute and one second.
TEST(TimecodeFormat, DropFrameAtARateWithoutATenMinuteCycleFallsBackToNonDrop) {
    // A probe may report rate 0; drop-frame must not divide by the empty cycle.
    for (const double rate : {0.0, 1.0 / 2000.0, -29.97, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(Timecode::format(61, rate, true), QStringLiteral("00:01:01:00"));
    }
}

// Signed overflow is undefined in C++, and adding skipped labels to the largest frame would cause
// it. Its exact text is left open; the smallest frame must read as zero.
TEST(TimecodeFormat, AbsurdFramesStayDefined) {
    const auto largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(Timecode::format(largest, 25, false).isEmpty());
    EXPECT_FALSE(Timecode::format(largest, k2997, true).isEmpty());
    EXPECT_EQ(Timecode::format(std::numeric_limits<std::int64_t>::min(), k2997, true), QStringLiteral("00:00:00;00"));
}

// Both 29.97 and 30000 / 1001 must pass, so the match needs a tolerance, but a narrow one: 29.5 is
// refused although it rounds to 30.
TEST(TimecodeDropFrameRate, OnlyNtscMultiplesOfThirtyDrop) {
    const std::vector<std::pair<double, bool>> cases = {
        {k2997, true},   {29.97, true},   {k5994, true}, {59.94, true},         {k11988, true},
        {k23976, false}, {24, false},     {25, false},   {30, false},           {60, false},
        {0, false},      {-29.97, false}, {29.5, false}, {std::nan(""), false},
    };
    for (const auto& [rate, drops] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(Timecode::isDropFrameRate(rate), drops);
    }
}

struct ParseCase {
    const char* text;
    double rate;
    bool dropFrame;
    // Empty when the text must be refused, which is not the same as frame 0.
    std::optional<std::int64_t> frame;
};

// Exactly four readable numbers are needed. Empty or unreadable pieces are passed over, so
// x:01:00:00:00 still has four, while an hour too large for 64 bits leaves three and is refused. A
// negative field counts as zero: -1:00:00:05 is frame 5. The skipped label 00:01:00;00 is 1800
// less 2 dropped labels, 1798, the same frame as 00:00:59;28.
TEST(TimecodeParse, FieldsSeparatorsSignsAndSkippedLabels) {
    const std::vector<ParseCase> cases = {
        {"00:01:00;02", k2997, true, 1800},
        {"00:10:00;00", k2997, true, 17982},
        {"00:01:00;00", k2997, true, 1798},  // a skipped label is read, not refused
        {"00:00:59;28", k2997, true, 1798},
        {"01:00:00;00", k2997, true, 107892},
        {"00:01:00;04", k5994, true, 3600},
        {"00:10:00;00", k5994, true, 35964},
        {"00:00:01:00", k23976, false, 24},
        {"01:00:00:00", 24, false, 86400},
        {"01:00:00:00", 25, false, 90000},
        {"00:01:00:00", 30, false, 1800},
        {"00:00:59:49", 50, false, 2999},
        {"01:00:00:00", 60, false, 216000},
        {"00:00:01:00", 0, false, 1},
        {"01:00:00", 25, false, std::nullopt},
        {"01:00:00:00:00", 25, false, std::nullopt},
        {"", 25, false, std::nullopt},
        {"x:01:00:00:00", 25, false, 90000},
        {"01::00:00:00", 25, false, 90000},
        {"+01:00:00:00", 25, false, 90000},
        {"-1:00:00:05", 25, false, 5},
        {"-1:00:00:05", k2997, true, 5},
        {"00:75:00:40", 25, false, 75 * 60 * 25 + 40},  // no field is limited to its range
        {"1 :00:00:00", 25, false, std::nullopt},       // a space is not part of a number
        {"99999999999999999999:00:00:00", 25, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " @" << c.rate << (c.dropFrame ? " DF" : ""));
        EXPECT_EQ(Timecode::parse(QString::fromLatin1(c.text), c.rate, c.dropFrame), c.frame);
    }
}

// The hours are the largest 64-bit value, so the field itself can be read; multiplying it by 3600
// * 25 is what leaves the range.
TEST(TimecodeParse, HugeFieldsSaturateInsteadOfWrapping) {
    const auto frame = Timecode::parse(QStringLiteral("9223372036854775807:00:00:00"), 25, false);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, std::numeric_limits<std::int64_t>::max());
}

TEST(TimecodeRoundTrip, EveryFrameOfTwoTenMinuteCyclesSurvivesFormatAndParse) {
    struct Rate {
        double rate;
        bool dropFrame;
    };
    for (const auto& [rate, dropFrame] :
         {Rate{k2997, true}, Rate{k5994, true}, Rate{k11988, true}, Rate{k23976, false}, Rate{24, false},
          Rate{25, false}, Rate{30, false}, Rate{50, false}, Rate{60, false}}) {
        // At 23.976 this gives 14386 frames, 14 short of ten labelled minutes, so it takes the
        // second cycle to cross that label boundary.
        const auto cycle = static_cast<std::int64_t>(std::llround(rate * 600));
        const std::int64_t hourOffset = 10 * 6 * cycle;  // and a few cycles ten hours in
        for (const std::int64_t start : {std::int64_t{0}, hourOffset}) {
            for (std::int64_t frame = start; frame < start + 2 * cycle + 10; ++frame) {
                const QString text = Timecode::format(frame, rate, dropFrame);
                const auto back = Timecode::parse(text, rate, dropFrame);
                // An empty result is unequal to any frame, so a refused label fails here too. The
                // first mismatch ends the test to avoid thousands of reports.
                if (back != frame) {
                    ADD_FAILURE() << "rate " << rate << " frame " << frame << " -> " << text.toStdString();
                    return;
                }
            }
        }
    }
}

struct SmartCase {
    const char* typed;
    double rate;
    bool dropFrame;
    const char* formatted;
    std::int64_t frame;
};

// The last eight digits count and are read in pairs from the right: 5999 is 00:00:59:99, whose
// frames are clamped to 49 at rate 50, giving 59 * 50 + 49 = 2999. From 123456789 comes
// 23:45:67:89, clamped to 23:45:59:24. Letters and separators fall out, so 1a2b is 12 frames.
TEST(TimecodeSmartParse, TypedDigitsAreClampedLiftedAndFormatted) {
    const std::vector<SmartCase> cases = {
        {"10000", k2997, true, "00:01:00;02", 1800},  // skipped label lifted to the first that exists
        {"00010001", k2997, true, "00:01:00;02", 1800},
        {"00010005", k2997, true, "00:01:00;05", 1803},
        {"00100000", k2997, true, "00:10:00;00", 17982},  // tenth minutes keep their ;00
        {"00010000", k5994, true, "00:01:00;04", 3600},
        {"01:02:03:99", 25, false, "01:02:03:24", 93099},
        {"", 25, false, "00:00:00:00", 0},
        {"", k2997, true, "00:00:00;00", 0},
        {"123456789", 25, false, "23:45:59:24", (23 * 3600 + 45 * 60 + 59) * 25 + 24},
        {"1a2b", 25, false, "00:00:00:12", 12},
        {"00000100", k23976, false, "00:00:01:00", 24},
        {"5999", 50, false, "00:00:59:49", 2999},
        {"00010000", 60, false, "00:01:00:00", 3600},
        {"99999999", 30, false, "99:59:59:29", (99 * 3600 + 59 * 60 + 59) * 30 + 29},
        {"00000005", 0, false, "00:00:00:00", 0},  // one frame per second has only frame 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << "\" @" << c.rate);
        const auto result = Timecode::smartParse(QString::fromLatin1(c.typed), c.rate, c.dropFrame);
        EXPECT_EQ(result.formatted, QString::fromLatin1(c.formatted));
        EXPECT_EQ(result.frame, c.frame);
    }
}

TEST(TimecodeSmartParse, NonAsciiNumeralsKeepTheirPlaceButReadAsZero) {
    // Arabic-Indic three and four are numbers, so they occupy the frames pair, which then
    // does not read; the ASCII digits before them stay in their pairs.
    const auto result = Timecode::smartParse(QStringLiteral("12") + QChar(0x0663) + QChar(0x0664), 25, false);
    // Dropping the two numerals would leave 12 in the frames pair; keeping their place makes it 12
    // seconds, 12 * 25 = 300 frames.
    EXPECT_EQ(result.formatted, QStringLiteral("00:00:12:00"));
    EXPECT_EQ(result.frame, 300);
}

}  // namespace
}  // namespace orvelo
