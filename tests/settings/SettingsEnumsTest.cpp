/*
 * Pins the texts that stand for the settings enumerations in stored and exchanged data, and the
 * names shown for output formats. The lists of cases are turned into raw texts and compared in
 * order, then texts and JSON values are converted back, where anything but an exact raw text gives
 * nullopt.
 */
#include "settings/SettingsEnums.h"

#include <gtest/gtest.h>
#include <QJsonValue>

namespace orvelo {
namespace {

// Collects the raw texts in the order of allCases, so a comparison catches a renamed, missing,
// added or moved case.
template <typename E>
QStringList rawValues() {
    QStringList raws;
    for (E value : allCases<E>()) raws << rawValue(value);
    return raws;
}

TEST(SettingsEnums, RawValuesInDeclarationOrder) {
    EXPECT_EQ(rawValues<UIFontScale>(), (QStringList{"x1", "x1_25"}));
    EXPECT_EQ(rawValues<ProjectOpenMode>(), (QStringList{"off", "specific", "mostRecent"}));
    EXPECT_EQ(rawValues<AJAOutputMode>(), (QStringList{"followSource", "fixed"}));
    EXPECT_EQ(rawValues<AJAIdleContent>(), (QStringList{"black", "text", "image"}));
    EXPECT_EQ(rawValues<OSCTimecodeFormat>(), (QStringList{"hhmmss", "mmss", "frames", "seconds"}));
    EXPECT_EQ(rawValues<OSCSendRate>(), (QStringList{"perFrame", "hz10", "hz30", "hz60", "hz120"}));
    const QStringList formats = rawValues<AJAOutputFormat>();
    // Stops the test on a wrong count, since the fixed position 11 below would otherwise read past
    // a shorter list. Only the first, one middle and the last format are compared by text.
    ASSERT_EQ(formats.size(), 24);
    EXPECT_EQ(formats.first(), "hd1080p2398");
    EXPECT_EQ(formats.at(11), "uhd2160p2997");
    EXPECT_EQ(formats.last(), "uhd4320p60");
}

// No trimming and no folding of case: a trailing space or a capital F is enough for nullopt.
TEST(SettingsEnums, ConstructionFromRawValueIsExact) {
    EXPECT_EQ(fromRawValue<AJAOutputMode>("fixed"), AJAOutputMode::fixed);
    EXPECT_EQ(fromRawValue<AJAOutputMode>("fixed "), std::nullopt);
    EXPECT_EQ(fromRawValue<AJAOutputMode>("Fixed"), std::nullopt);
    EXPECT_EQ(fromRawValue<AJAOutputMode>(""), std::nullopt);
    // Older texts are the load rule's business, not the enumeration's.
    EXPECT_EQ(fromRawValue<OSCTimecodeFormat>("hhmmssff"), std::nullopt);
    EXPECT_EQ(fromRawValue<UIFontScale>("x2"), std::nullopt);
    // Takes every format there and back, which would also reveal two formats sharing one raw text.
    for (AJAOutputFormat format : allCases<AJAOutputFormat>())
        EXPECT_EQ(fromRawValue<AJAOutputFormat>(rawValue(format)), format);
}

TEST(SettingsEnums, JsonDecodingFailsOnAnythingButARawValueString) {
    EXPECT_EQ(fromJson<OSCSendRate>(QJsonValue("hz120")), OSCSendRate::hz120);
    EXPECT_EQ(toJson(OSCSendRate::hz10), QJsonValue("hz10"));
    EXPECT_EQ(fromJson<OSCSendRate>(QJsonValue("hz240")), std::nullopt);
    EXPECT_EQ(fromJson<OSCSendRate>(QJsonValue(10)), std::nullopt);
    // A default-constructed QJsonValue is null, and it is refused like a number.
    EXPECT_EQ(fromJson<OSCSendRate>(QJsonValue()), std::nullopt);
}

// The names are not derived from the raw texts alone: 2398 is shown as 23.98, and the 4320p
// formats carry a note on their cabling.
TEST(SettingsEnums, OutputFormatDisplayNames) {
    const std::pair<AJAOutputFormat, const char*> cases[] = {
        {AJAOutputFormat::hd1080p2398, "1080p 23.98"},
        {AJAOutputFormat::hd1080p25, "1080p 25"},
        {AJAOutputFormat::hd1080p5994, "1080p 59.94"},
        {AJAOutputFormat::hd1080p60, "1080p 60"},
        {AJAOutputFormat::uhd2160p2398, "UHD 2160p 23.98"},
        {AJAOutputFormat::uhd2160p2997, "UHD 2160p 29.97"},
        {AJAOutputFormat::uhd2160p50, "UHD 2160p 50"},
        {AJAOutputFormat::uhd4320p24, "8K 4320p 24 (quad SDI)"},
        {AJAOutputFormat::uhd4320p30, "8K 4320p 30 (quad SDI)"},
        {AJAOutputFormat::uhd4320p60, "8K 4320p 60 (quad SDI)"},
    };
    for (const auto& [format, name] : cases) EXPECT_EQ(displayName(format), QString::fromUtf8(name)) << name;
}

}  // namespace
}  // namespace orvelo
