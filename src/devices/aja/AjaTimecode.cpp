/*
 * Packs a time into the card's RP188 words and reads it back. makeRp188 and readRp188 are inverses
 * only when given the same format, since the format decides whether frames are halved and which
 * word holds the field mark.
 */
#include "devices/aja/AjaTimecode.h"

namespace orvelo::devices::aja {

namespace {

bool countsFramePairs(AjaTimecodeFormat format) {
    return format == AjaTimecodeFormat::Fps50 || format == AjaTimecodeFormat::Fps60 ||
           format == AjaTimecodeFormat::Fps60Drop;
}

// The field mark of a frame pair sits in the 25-frame family's bit 59, else bit 27.
bool fieldMarkInHighWord(AjaTimecodeFormat format) { return format == AjaTimecodeFormat::Fps50; }

// This flag sits directly above the two bits for the tens of frames, which is why that digit is
// masked with 0x3.
constexpr uint32_t kDropFrameBit = 1u << 10;
constexpr uint32_t kFieldMarkBit = 1u << 27;

// The mask drops tens that do not fit, so they cannot spill into neighbouring flag bits.
uint32_t bcd(int value, int unitsShift, int tensShift, int tensMask) {
    return (uint32_t(value % 10) << unitsShift) | (uint32_t((value / 10) & tensMask) << tensShift);
}

int fromBcd(uint32_t word, int unitsShift, int tensShift, int tensMask) {
    return int((word >> unitsShift) & 0xF) + 10 * int((word >> tensShift) & uint32_t(tensMask));
}

}  // namespace

AjaRp188 makeRp188(const AjaTimecode& timecode, AjaTimecodeFormat format) {
    const bool pairs = countsFramePairs(format);
    const int frames = pairs ? timecode.frames / 2 : timecode.frames;
    AjaRp188 value;
    // With this word zero the result can never equal the all-ones invalid value.
    value.dbb = 0;
    value.low = bcd(frames, 0, 8, 0x3) | bcd(timecode.seconds, 16, 24, 0x7) | (timecode.dropFrame ? kDropFrameBit : 0);
    value.high = bcd(timecode.minutes, 0, 8, 0x7) | bcd(timecode.hours, 16, 24, 0x3);
    // Frame 59 at Fps60 is stored as 29 (0x209) plus bit 27, giving a low word of 0x08000209 at
    // second 0.
    if (pairs && timecode.frames % 2 == 1) (fieldMarkInHighWord(format) ? value.high : value.low) |= kFieldMarkBit;
    return value;
}

std::optional<AjaTimecode> readRp188(const AjaRp188& value, AjaTimecodeFormat format) {
    if (!value.isValid()) return std::nullopt;
    AjaTimecode timecode;
    timecode.frames = fromBcd(value.low, 0, 8, 0x3);
    timecode.seconds = fromBcd(value.low, 16, 24, 0x7);
    timecode.minutes = fromBcd(value.high, 0, 8, 0x7);
    timecode.hours = fromBcd(value.high, 16, 24, 0x3);
    timecode.dropFrame = (value.low & kDropFrameBit) != 0;
    if (countsFramePairs(format)) {
        const uint32_t word = fieldMarkInHighWord(format) ? value.high : value.low;
        timecode.frames = timecode.frames * 2 + ((word & kFieldMarkBit) ? 1 : 0);
    }
    return timecode;
}

}  // namespace orvelo::devices::aja
