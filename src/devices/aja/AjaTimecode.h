#pragma once

// RP188 timecode as the card carries it: SMPTE 12M time and flag bits in two 32-bit
// words plus a word of distributed binary bits. Rates above 30 frames count frame pairs
// and mark the second frame of a pair with the field bit.

#include <cstdint>
#include <optional>

namespace orvelo::devices::aja {

enum class AjaTimecodeFormat : int32_t { Fps24, Fps25, Fps30, Fps30Drop, Fps50, Fps60, Fps60Drop };

struct AjaTimecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
    bool operator==(const AjaTimecode&) const = default;
};

struct AjaRp188 {
    uint32_t dbb = 0;
    uint32_t low = 0;
    uint32_t high = 0;
    // Every word all ones: "no timecode here".
    static constexpr AjaRp188 invalid() { return {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}; }
    bool isValid() const { return !(dbb == 0xFFFFFFFFu && low == 0xFFFFFFFFu && high == 0xFFFFFFFFu); }
    bool operator==(const AjaRp188&) const = default;
};

AjaRp188 makeRp188(const AjaTimecode& timecode, AjaTimecodeFormat format);
// The time an RP188 value carries; none for the invalid value.
std::optional<AjaTimecode> readRp188(const AjaRp188& value, AjaTimecodeFormat format);

}  // namespace orvelo::devices::aja
