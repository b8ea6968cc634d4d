#pragma once

// AutoCirculate, the card's own frame pacing: the host fills a ring of card frames and
// the card shows one per output frame. A transfer moves one frame with its audio and
// timecodes; the status says where the ring stands.

#include <array>
#include <cstdint>

#include "devices/aja/AjaTimecode.h"
#include "devices/aja/AjaTypes.h"

namespace orvelo::devices::aja {

enum class AjaAutoCirculateState : int32_t { Disabled = 0, Initializing, Starting, Paused, Stopping, Running };

struct AjaAutoCirculateStatus {
    AjaAutoCirculateState state = AjaAutoCirculateState::Disabled;
    int32_t startFrame = -1;
    int32_t endFrame = -1;
    // The card frame on the output now.
    int32_t activeFrame = -1;
    // Frames transferred and not yet shown.
    uint32_t bufferLevel = 0;
    uint64_t framesProcessed = 0;
    uint64_t framesDropped = 0;
};

// The transfer of one frame. Pointers are borrowed for the call; a timecode index left
// invalid carries no timecode.
struct AjaTransfer {
    const uint8_t* video = nullptr;
    uint32_t videoBytes = 0;
    const uint8_t* audio = nullptr;
    uint32_t audioBytes = 0;
    std::array<AjaRp188, kAjaTimecodeIndexCount> timecodes = initialTimecodes();

    // Sets every SDI output index (RP188 and embedded LTC, both fields) to the value.
    void setAllOutputTimecodes(const AjaRp188& value);
    void setTimecode(AjaTimecodeIndex index, const AjaRp188& value);
    AjaRp188 timecode(AjaTimecodeIndex index) const;

private:
    static std::array<AjaRp188, kAjaTimecodeIndexCount> initialTimecodes();
};

// Options of AutoCirculateInitForOutput.
inline constexpr uint32_t kAutoCirculateWithRp188 = 0x1;

}  // namespace orvelo::devices::aja
