#pragma once

// The small value types the card speaks in: channels, modes, audio systems, reference
// sources and timecode indexes. Numbering follows the card's own (channel 1 is 0), so an
// adapter to the vendor's library passes them through unchanged.

#include <cstdint>

namespace orvelo::devices::aja {

// A frame store channel; SDI connectors are numbered by the same values (SDI 1 = Channel1).
enum class AjaChannel : int32_t { Channel1 = 0, Channel2, Channel3, Channel4, Channel5, Channel6, Channel7, Channel8 };
inline constexpr int kAjaMaxChannels = 8;

inline constexpr int channelNumber(AjaChannel channel) { return int(channel) + 1; }
inline constexpr AjaChannel channelFromNumber(int number) { return AjaChannel(number - 1); }

// Who may drive the card's outputs besides the stream owner: OEM keeps the vendor's
// control application from overriding them.
enum class AjaTaskMode : int32_t { Disabled = 0, Standard = 1, Oem = 2 };

enum class AjaMode : int32_t { Display = 0, Capture = 1, Invalid = 2 };

// Pixel layout of the frame stores; the output is always 10-bit 4:2:2 (v210).
enum class AjaPixelFormat : int32_t { YCbCr10 = 0 };

enum class AjaVancMode : int32_t { Off = 0, Tall = 1, Taller = 2 };

enum class AjaReferenceSource : int32_t {
    External = 0,
    Input1 = 1,
    Input2 = 2,
    FreeRun = 3,
    AnalogInput = 4,
    HdmiInput = 5,
    Input3 = 6,
    Input4 = 7,
    Input5 = 8,
    Input6 = 9,
    Input7 = 10,
    Input8 = 11,
};

enum class AjaAudioSystem : int32_t {
    System1 = 0,
    System2,
    System3,
    System4,
    System5,
    System6,
    System7,
    System8,
    Invalid = 8
};

enum class AjaAudioRate : int32_t { Rate48k = 0, Rate96k = 1 };
enum class AjaAudioBufferSize : int32_t { Standard = 0, Big = 1 };
enum class AjaAudioLoopBack : int32_t { Off = 0, On = 1 };
enum class AjaHdmiAudioFormat : int32_t { Lpcm = 0, Encoded = 1 };

// Where a timecode of a transfer goes: RP188 on an SDI output (and its second field),
// embedded LTC on an SDI output, or an analog LTC output.
enum class AjaTimecodeIndex : int32_t {
    Default = 0,
    Sdi1 = 1,
    Sdi2 = 2,
    Sdi3 = 3,
    Sdi4 = 4,
    Sdi1Ltc = 5,
    Sdi2Ltc = 6,
    Ltc1 = 7,
    Ltc2 = 8,
    Sdi5 = 9,
    Sdi6 = 10,
    Sdi7 = 11,
    Sdi8 = 12,
    Sdi3Ltc = 13,
    Sdi4Ltc = 14,
    Sdi5Ltc = 15,
    Sdi6Ltc = 16,
    Sdi7Ltc = 17,
    Sdi8Ltc = 18,
    Sdi1Field2 = 19,
    Sdi2Field2 = 20,
    Sdi3Field2 = 21,
    Sdi4Field2 = 22,
    Sdi5Field2 = 23,
    Sdi6Field2 = 24,
    Sdi7Field2 = 25,
    Sdi8Field2 = 26,
    Invalid = 27
};
inline constexpr int kAjaTimecodeIndexCount = 27;

// The RP188 index of a channel's SDI output, or its embedded-LTC index.
AjaTimecodeIndex timecodeIndexOf(AjaChannel channel, bool embeddedLtc);
// Whether a transfer's timecode at this index leaves on an SDI output (RP188 or embedded LTC).
bool isOutputTimecodeIndex(AjaTimecodeIndex index);

enum class AjaRp188Mode : int32_t { Input = 0, Output = 1 };

// The stream owner's code: four characters, the first in the most significant byte.
using AjaAppCode = uint32_t;
constexpr AjaAppCode appCode(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

}  // namespace orvelo::devices::aja
