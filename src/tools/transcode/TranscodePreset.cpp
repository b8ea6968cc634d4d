/*
 * Gives each ProRes flavour its case name, its menu text and its encoder settings, by one table
 * and two switches. A new flavour needs an entry in all three places, and the table's size of 5
 * raised here and in the header.
 */
#include "tools/transcode/TranscodePreset.h"

namespace orvelo {

using namespace std::string_view_literals;

const std::array<std::pair<TranscodePreset, std::string_view>, 5> EnumCases<TranscodePreset>::table{{
    {TranscodePreset::proResProxy, "proResProxy"sv},
    {TranscodePreset::proResLT, "proResLT"sv},
    {TranscodePreset::proRes422, "proRes422"sv},
    {TranscodePreset::proResHQ, "proResHQ"sv},
    {TranscodePreset::proRes4444, "proRes4444"sv},
}};

QString displayText(TranscodePreset preset) {
    switch (preset) {
    case TranscodePreset::proResProxy: return QStringLiteral("ProRes 422 Proxy");
    case TranscodePreset::proResLT: return QStringLiteral("ProRes 422 LT");
    case TranscodePreset::proRes422: return QStringLiteral("ProRes 422");
    case TranscodePreset::proResHQ: return QStringLiteral("ProRes 422 HQ");
    case TranscodePreset::proRes4444: return QStringLiteral("ProRes 4444 (preserves alpha)");
    }
    return {};
}

// The text views point at string literals, so they stay valid for the whole program.
ProResEncoding proResEncoding(TranscodePreset preset) {
    constexpr std::string_view k422 = "yuv422p10le";
    switch (preset) {
    case TranscodePreset::proResProxy: return {0, "apco", k422, false};
    case TranscodePreset::proResLT: return {1, "apcs", k422, false};
    case TranscodePreset::proRes422: return {2, "apcn", k422, false};
    case TranscodePreset::proResHQ: return {3, "apch", k422, false};
    case TranscodePreset::proRes4444: return {4, "ap4h", "yuva444p10le", true};
    }
    // Just a value outside the enum gets here: profile 0 with empty tag and pixel format.
    return {};
}

}  // namespace orvelo
