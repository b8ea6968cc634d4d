/*
 * Holds the tables that pair enumeration cases with their stored texts, and builds the display
 * text of an output format. The header's rawValue, fromRawValue and allCases walk these tables
 * from front to back, and its toJson and fromJson rest on them in turn. Because the texts are
 * persisted, renaming one would leave values already saved under the old text undecodable.
 */
#include "settings/SettingsEnums.h"

namespace orvelo {

using namespace std::string_view_literals;

// The row count is part of the type declared in the header. Extra rows would not compile, but
// missing ones would be value-initialised, pairing the enumeration's first case with an empty text
// and making allCases return that case twice.
const std::array<std::pair<UIFontScale, std::string_view>, 2> EnumCases<UIFontScale>::table{{
    {UIFontScale::x1, "x1"sv},
    {UIFontScale::x1_25, "x1_25"sv},
}};

const std::array<std::pair<ProjectOpenMode, std::string_view>, 3> EnumCases<ProjectOpenMode>::table{{
    {ProjectOpenMode::off, "off"sv},
    {ProjectOpenMode::specific, "specific"sv},
    {ProjectOpenMode::mostRecent, "mostRecent"sv},
}};

// Rows read left to right and must keep the declaration order.
// SettingsNavigation::refreshSupportedFormats takes a format's position in allCases, modulo eight,
// as its rate.
const std::array<std::pair<AJAOutputFormat, std::string_view>, 24> EnumCases<AJAOutputFormat>::table{{
    {AJAOutputFormat::hd1080p2398, "hd1080p2398"sv},   {AJAOutputFormat::hd1080p24, "hd1080p24"sv},
    {AJAOutputFormat::hd1080p25, "hd1080p25"sv},       {AJAOutputFormat::hd1080p2997, "hd1080p2997"sv},
    {AJAOutputFormat::hd1080p30, "hd1080p30"sv},       {AJAOutputFormat::hd1080p50, "hd1080p50"sv},
    {AJAOutputFormat::hd1080p5994, "hd1080p5994"sv},   {AJAOutputFormat::hd1080p60, "hd1080p60"sv},
    {AJAOutputFormat::uhd2160p2398, "uhd2160p2398"sv}, {AJAOutputFormat::uhd2160p24, "uhd2160p24"sv},
    {AJAOutputFormat::uhd2160p25, "uhd2160p25"sv},     {AJAOutputFormat::uhd2160p2997, "uhd2160p2997"sv},
    {AJAOutputFormat::uhd2160p30, "uhd2160p30"sv},     {AJAOutputFormat::uhd2160p50, "uhd2160p50"sv},
    {AJAOutputFormat::uhd2160p5994, "uhd2160p5994"sv}, {AJAOutputFormat::uhd2160p60, "uhd2160p60"sv},
    {AJAOutputFormat::uhd4320p2398, "uhd4320p2398"sv}, {AJAOutputFormat::uhd4320p24, "uhd4320p24"sv},
    {AJAOutputFormat::uhd4320p25, "uhd4320p25"sv},     {AJAOutputFormat::uhd4320p2997, "uhd4320p2997"sv},
    {AJAOutputFormat::uhd4320p30, "uhd4320p30"sv},     {AJAOutputFormat::uhd4320p50, "uhd4320p50"sv},
    {AJAOutputFormat::uhd4320p5994, "uhd4320p5994"sv}, {AJAOutputFormat::uhd4320p60, "uhd4320p60"sv},
}};

const std::array<std::pair<AJAOutputMode, std::string_view>, 2> EnumCases<AJAOutputMode>::table{{
    {AJAOutputMode::followSource, "followSource"sv},
    {AJAOutputMode::fixed, "fixed"sv},
}};

const std::array<std::pair<AJAIdleContent, std::string_view>, 3> EnumCases<AJAIdleContent>::table{{
    {AJAIdleContent::black, "black"sv},
    {AJAIdleContent::text, "text"sv},
    {AJAIdleContent::image, "image"sv},
}};

const std::array<std::pair<OSCTimecodeFormat, std::string_view>, 4> EnumCases<OSCTimecodeFormat>::table{{
    {OSCTimecodeFormat::hhmmss, "hhmmss"sv},
    {OSCTimecodeFormat::mmss, "mmss"sv},
    {OSCTimecodeFormat::frames, "frames"sv},
    {OSCTimecodeFormat::seconds, "seconds"sv},
}};

const std::array<std::pair<OSCSendRate, std::string_view>, 5> EnumCases<OSCSendRate>::table{{
    {OSCSendRate::perFrame, "perFrame"sv},
    {OSCSendRate::hz10, "hz10"sv},
    {OSCSendRate::hz30, "hz30"sv},
    {OSCSendRate::hz60, "hz60"sv},
    {OSCSendRate::hz120, "hz120"sv},
}};

QString displayName(AJAOutputFormat format) {
    // Formats run in three families of eight rates; the name is family + rate.
    static constexpr std::array<std::string_view, 8> kRates{"23.98", "24", "25", "29.97", "30", "50", "59.94", "60"};
    // The arithmetic relies on the enumerators' implicit values: uhd2160p2997 is 11, so 11 / 8 = 1
    // picks UHD and 11 % 8 = 3 picks "29.97". A format added in the middle of the enumeration
    // would shift the names of those after it.
    const int index = int(format);
    const auto rate = QString::fromLatin1(kRates[index % 8].data(), qsizetype(kRates[index % 8].size()));
    switch (index / 8) {
    case 0: return QStringLiteral("1080p %1").arg(rate);
    case 1: return QStringLiteral("UHD 2160p %1").arg(rate);
    // Values 16 to 23 arrive here; uhd4320p60 is 23, giving family 2 and rate 7, "60".
    default: return QStringLiteral("8K 4320p %1 (quad SDI)").arg(rate);
    }
}

}  // namespace orvelo
