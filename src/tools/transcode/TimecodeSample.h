#pragma once

// One sample of a movie's timecode track as the movie stores it: its sample description
// and its bytes. A 32-bit timecode sample ('tmcd') holds one frame number, a big-endian
// signed 32-bit integer at the start of its data.

#include "tools/transcode/MediaTime.h"

#include <QByteArray>

#include <cstdint>

namespace orvelo {

// A four-character code as the movie writes it, first character in the top byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

inline constexpr std::uint32_t kTimecodeMediaType = fourCharCode("tmcd");
// Bits of a timecode description's flags.
inline constexpr std::uint32_t kTimecodeDropFrame = 1u << 0;
inline constexpr std::uint32_t kTimecode24HourMax = 1u << 1;

struct TimecodeFormatDescription {
    std::uint32_t mediaType = 0;   // the track's media: 'tmcd' for timecode
    std::uint32_t formatType = 0;  // the sample description's format: 'tmcd' for 32-bit timecode
    // The rest is read from timecode descriptions only.
    MediaTime frameDuration;
    std::uint32_t frameQuanta = 0;  // whole frames per timecode second
    std::uint32_t flags = 0;
    bool operator==(const TimecodeFormatDescription&) const = default;
};

struct TimecodeSample {
    TimecodeFormatDescription format;
    QByteArray data;
    MediaTime duration;
    bool operator==(const TimecodeSample&) const = default;
};

}  // namespace orvelo
