/*
 * Checks the tables and the arithmetic behind the transcode choices without touching a movie. The
 * picker tests walk allCases beside a list of expected rows, so a changed spelling, a missing
 * entry and a changed order each fail. The size and frame duration tests then work on numbers:
 * what a source is scaled to, and whether an hour of frames lasts as long as its timecode says.
 * The last test goes the other way, from a stored text back to a value.
 */
#include "tools/transcode/TranscodeFrameRate.h"
#include "tools/transcode/TranscodePreset.h"
#include "tools/transcode/TranscodeResolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvelo {
namespace {

// Keeps the order of allCases, so one comparison with a literal list covers the spelling, the
// count and the order together.
template <typename E>
QStringList rawValues() {
    QStringList raws;
    for (E value : allCases<E>()) raws << rawValue(value);
    return raws;
}

TEST(TranscodePreset, FlavoursInPickerOrderWithTheirEncoding) {
    struct Row {
        const char* raw;
        const char* display;
        ProResEncoding encoding;
    };
    const std::vector<Row> rows{
        {"proResProxy", "ProRes 422 Proxy", {0, "apco", "yuv422p10le", false}},
        {"proResLT", "ProRes 422 LT", {1, "apcs", "yuv422p10le", false}},
        {"proRes422", "ProRes 422", {2, "apcn", "yuv422p10le", false}},
        {"proResHQ", "ProRes 422 HQ", {3, "apch", "yuv422p10le", false}},
        {"proRes4444", "ProRes 4444 (preserves alpha)", {4, "ap4h", "yuva444p10le", true}},
    };
    const std::vector<TranscodePreset> presets = allCases<TranscodePreset>();
    // Fatal on purpose: the loop indexes both lists with one counter and would read past the
    // shorter one.
    ASSERT_EQ(presets.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(rawValue(presets[i]), rows[i].raw);
        EXPECT_EQ(displayText(presets[i]), rows[i].display);
        EXPECT_EQ(proResEncoding(presets[i]), rows[i].encoding);
    }
}

TEST(TranscodeResolution, RulesInPickerOrder) {
    EXPECT_EQ(rawValues<TranscodeResolution>(), (QStringList{"original", "hd1080", "hd720"}));
    EXPECT_EQ(displayText(TranscodeResolution::original), "Keep original");
    EXPECT_EQ(displayText(TranscodeResolution::hd1080), "Scale down to 1080p");
    EXPECT_EQ(displayText(TranscodeResolution::hd720), "Scale down to 720p");
    // No box at all, rather than a huge one, is what marks a choice that leaves the size alone.
    EXPECT_EQ(boundingBox(TranscodeResolution::original), std::nullopt);
    EXPECT_EQ(boundingBox(TranscodeResolution::hd1080), QSize(1920, 1080));
    EXPECT_EQ(boundingBox(TranscodeResolution::hd720), QSize(1280, 720));
}

// The expected sizes follow from one scale for both sides, the smaller of box width / width and
// box height / height, with each side then rounded to the nearest even number. For 1998x1080 in
// the 1080p box the scale is 1920/1998, the height 1037.84, half of it 518.9, rounded 519, doubled
// 1038. A source that already fits gives no size, which tells the caller to leave the picture as
// it is.
TEST(TranscodeResolution, ScalesDownOnlyToEvenSides) {
    struct Case {
        TranscodeResolution resolution;
        QSizeF source;
        std::optional<QSize> expected;
    };
    const std::vector<Case> cases{
        {TranscodeResolution::hd1080, {3840, 2160}, QSize(1920, 1080)},
        {TranscodeResolution::hd1080, {1998, 1080}, QSize(1920, 1038)},
        {TranscodeResolution::hd1080, {1920, 1080}, std::nullopt},
        {TranscodeResolution::hd720, {1280, 720}, std::nullopt},
        {TranscodeResolution::hd1080, {1280, 720}, std::nullopt},
        // 720 × 1280/1281 / 2 = 359.7 rounds to 360.
        {TranscodeResolution::hd720, {1281, 720}, QSize(1280, 720)},
        // A tall picture is bound by the box's height.
        {TranscodeResolution::hd1080, {1080, 1920}, QSize(608, 1080)},
        {TranscodeResolution::hd720, {4000, 3000}, QSize(960, 720)},
        // A natural size with a fraction, as a non-square pixel aspect gives.
        {TranscodeResolution::hd1080, {1920.5, 1080}, QSize(1920, 1080)},
        // A sliver keeps a side of 2, never 0.
        {TranscodeResolution::hd1080, {100000, 1}, QSize(1920, 2)},
        {TranscodeResolution::original, {7680, 4320}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.resolution).toStdString() << " " << c.source.width() << "x"
                                        << c.source.height());
        EXPECT_EQ(targetSize(c.resolution, c.source), c.expected);
    }
}

// NaN compares false with everything, so a plain "side <= 0" check would let it through, and an
// infinite side would bring the scale down to 0. Each source is tried with each rule, as the
// result must not depend on the choice.
TEST(TranscodeResolution, NoSizeForAnEmptyOrBrokenSource) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::vector<QSizeF> sources{{0, 1080},   {3840, 0},   {-3840, 2160}, {3840, -2160},
                                      {nan, 2160}, {3840, nan}, {inf, 2160},   {3840, inf}};
    for (TranscodeResolution resolution : allCases<TranscodeResolution>())
        for (const QSizeF& source : sources) {
            SCOPED_TRACE(testing::Message()
                         << rawValue(resolution).toStdString() << " " << source.width() << "x" << source.height());
            EXPECT_EQ(targetSize(resolution, source), std::nullopt);
        }
}

TEST(TranscodeFrameRate, RatesInPickerOrder) {
    struct Row {
        const char* raw;
        const char* display;
        double nominal;
        // One frame in whole 60000ths. That is exact for the listed rates except 23.976, whose
        // 2502.5 is cut to 2502; exactFrameDuration exists beside it for that reason.
        std::int64_t duration;  // 1/60000 s
        // Frames counted in one second of timecode: the nominal rate rounded up to a whole number,
        // so 29.97 counts 30.
        std::uint32_t quanta;
        bool dropFrameCapable;
        const char* tag;
    };
    const std::vector<Row> rows{
        {"fps23976", "23.976", 23.976023976023978, 2502, 24, false, "23976"},
        {"fps24", "24", 24, 2500, 24, false, "24"},
        {"fps25", "25", 25, 2400, 25, false, "25"},
        {"fps2997", "29.97", 29.97002997002997, 2002, 30, true, "2997"},
        {"fps30", "30", 30, 2000, 30, false, "30"},
        {"fps50", "50", 50, 1200, 50, false, "50"},
        {"fps5994", "59.94", 59.94005994005994, 1001, 60, true, "5994"},
        {"fps60", "60", 60, 1000, 60, false, "60"},
    };
    const std::vector<TranscodeFrameRate> rates = allCases<TranscodeFrameRate>();
    // One more than the rows, because "original" leads the list and has no numbers to compare. Its
    // answers are checked apart, and the loop below reads rates[i + 1].
    ASSERT_EQ(rates.size(), rows.size() + 1);
    const TranscodeFrameRate original = rates.front();
    EXPECT_EQ(rawValue(original), "original");
    EXPECT_EQ(displayText(original), "Keep original");
    EXPECT_EQ(nominalRate(original), std::nullopt);
    EXPECT_EQ(frameDuration(original), std::nullopt);
    EXPECT_EQ(exactFrameDuration(original), std::nullopt);
    EXPECT_EQ(timecodeRate(original), std::nullopt);
    EXPECT_FALSE(dropFrameCapable(original));
    EXPECT_EQ(rateTag(original), "");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TranscodeFrameRate rate = rates[i + 1];
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(rawValue(rate), rows[i].raw);
        EXPECT_EQ(displayText(rate), rows[i].display);
        // Compared without a tolerance: nominalRate has to return the very double that the literal
        // stands for.
        EXPECT_EQ(nominalRate(rate), rows[i].nominal);
        EXPECT_EQ(frameDuration(rate), (MediaTime{rows[i].duration, 60000}));
        EXPECT_EQ(timecodeRate(rate), rows[i].quanta);
        EXPECT_EQ(dropFrameCapable(rate), rows[i].dropFrameCapable);
        EXPECT_EQ(rateTag(rate), rows[i].tag);
    }
}

// An hour of timecode at a fractional rate lasts 3603.6 s of media, at a whole rate 3600 s.
// 23.976 at 2502/60000 s a frame would fall 0.72 s (17 frames) short of its timecode.
TEST(TranscodeFrameRate, ExactFrameDurationKeepsAnHourOfTimecodeOnTime) {
    for (TranscodeFrameRate rate : allCases<TranscodeFrameRate>()) {
        // This choice has no duration or rate, so the dereferences below would read empty
        // optionals.
        if (rate == TranscodeFrameRate::original) continue;
        SCOPED_TRACE(rawValue(rate).toStdString());
        const MediaTime frame = *exactFrameDuration(rate);
        const bool fractional = std::floor(*nominalRate(rate)) != *nominalRate(rate);
        // The frames that make the timecode count one hour, without drop-frame: 24 × 3600 = 86400
        // at 23.976. At 1001/24000 s each they last 3603.6 s, and both sides of the check below
        // come to 86486400000.
        const std::int64_t hourOfFrames = std::int64_t(*timecodeRate(rate)) * 3600;
        // hourOfFrames × value / timeScale == 3600 × (1001 / 1000 when fractional), in integers.
        EXPECT_EQ(hourOfFrames * frame.value * 1000, 3600 * std::int64_t(frame.timeScale) * (fractional ? 1001 : 1000));
        // The same duration checked against the nominal rate: one frame's seconds times the frames
        // per second is one.
        EXPECT_DOUBLE_EQ(double(frame.value) / frame.timeScale * *nominalRate(rate), 1.0);
    }
    // Needs a time scale of its own, as 2502.5/60000 has no whole numerator.
    EXPECT_EQ(exactFrameDuration(TranscodeFrameRate::fps23976), (MediaTime{1001, 24000}));
}

// The lookup matches the raw value exactly. A display text, another letter case, a trailing space
// and an empty text each give no value instead of a near match, so a caller has to handle a stored
// text that is unknown.
TEST(TranscodeOptions, BuiltOnlyFromAStoredTextAsItStands) {
    EXPECT_EQ(fromRawValue<TranscodeFrameRate>("fps2997"), TranscodeFrameRate::fps2997);
    EXPECT_EQ(fromRawValue<TranscodeFrameRate>("29.97"), std::nullopt);
    EXPECT_EQ(fromRawValue<TranscodeFrameRate>("FPS2997"), std::nullopt);
    EXPECT_EQ(fromRawValue<TranscodeFrameRate>("fps2997 "), std::nullopt);
    EXPECT_EQ(fromRawValue<TranscodeFrameRate>(""), std::nullopt);
    EXPECT_EQ(fromRawValue<TranscodePreset>("proResHQ"), TranscodePreset::proResHQ);
    EXPECT_EQ(fromRawValue<TranscodePreset>("ProRes 422 HQ"), std::nullopt);
    EXPECT_EQ(fromRawValue<TranscodePreset>("proreshq"), std::nullopt);
    EXPECT_EQ(fromRawValue<TranscodeResolution>("hd720"), TranscodeResolution::hd720);
    EXPECT_EQ(fromRawValue<TranscodeResolution>("720p"), std::nullopt);
}

}  // namespace
}  // namespace orvelo
