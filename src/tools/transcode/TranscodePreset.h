#pragma once

// The ProRes flavour a transcode writes. Its raw value is the case name, which is also its
// identity in lists; rawValue, fromRawValue and allCases (settings/SettingsEnums.h) work on it.

#include "settings/SettingsEnums.h"

#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace orvelo {

enum class TranscodePreset { proResProxy, proResLT, proRes422, proResHQ, proRes4444 };

template <>
struct EnumCases<TranscodePreset> {
    static const std::array<std::pair<TranscodePreset, std::string_view>, 5> table;
};

// "ProRes 422 HQ", …
QString displayText(TranscodePreset preset);

// What FFmpeg's prores_ks encoder is given for a flavour.
struct ProResEncoding {
    int profile = 0;               // the encoder's "profile": 0 proxy … 4 for 4444
    std::string_view codecTag;     // the movie's four-character code, "apch"
    std::string_view pixelFormat;  // FFmpeg's name of the decoded and encoded pictures
    bool keepsAlpha = false;       // only 4444 decodes and writes an alpha channel
    bool operator==(const ProResEncoding&) const = default;
};

ProResEncoding proResEncoding(TranscodePreset preset);

}  // namespace orvelo
