#pragma once

// The frame rate a transcode writes: keep the source's, or re-time to one of eight rates.
// rawValue, fromRawValue and allCases (settings/SettingsEnums.h) work on it.

#include "settings/SettingsEnums.h"
#include "tools/transcode/MediaTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace orvelo {

enum class TranscodeFrameRate { original, fps23976, fps24, fps25, fps2997, fps30, fps50, fps5994, fps60 };

template <>
struct EnumCases<TranscodeFrameRate> {
    static const std::array<std::pair<TranscodeFrameRate, std::string_view>, 9> table;
};

// "Keep original", "23.976", "29.97", …
QString displayText(TranscodeFrameRate rate);

// Frames per second, compared with the source's rate to decide whether to re-time
// (24000/1001 = 23.976023976023978 for 23.976). None for original.
std::optional<double> nominalRate(TranscodeFrameRate rate);

// One frame as a whole count of 1/60000 s: 2502 for 23.976, which is 23.98 frames a second,
// not 24000/1001. Write pictures and timecode with exactFrameDuration instead.
std::optional<MediaTime> frameDuration(TranscodeFrameRate rate);

// One frame exactly, in the smallest time base that holds it: 1001 at 24000 for 23.976,
// 1 at 25 for 25. Movies written with it do not drift from their timecode.
std::optional<MediaTime> exactFrameDuration(TranscodeFrameRate rate);

// Whole frames per timecode second given to a re-timed timecode track (24 for 23.976).
std::optional<std::uint32_t> timecodeRate(TranscodeFrameRate rate);

// Only 29.97 and 59.94 can carry drop-frame timecode.
bool dropFrameCapable(TranscodeFrameRate rate);

// The part of the output file name: the display text without its full stop ("2997"); empty
// for original.
QString rateTag(TranscodeFrameRate rate);

}  // namespace orvelo
