/*
 * Keeps a transfer's timecodes in an array indexed by timecode index, all invalid at first. Writes
 * outside the array are ignored and reads outside it return an invalid timecode, so callers need
 * no range check.
 */
#include "devices/aja/AjaAutoCirculate.h"

namespace orvelo::devices::aja {

std::array<AjaRp188, kAjaTimecodeIndexCount> AjaTransfer::initialTimecodes() {
    std::array<AjaRp188, kAjaTimecodeIndexCount> timecodes;
    timecodes.fill(AjaRp188::invalid());
    return timecodes;
}

void AjaTransfer::setAllOutputTimecodes(const AjaRp188& value) {
    for (int index = 0; index < kAjaTimecodeIndexCount; ++index) {
        // Other indexes keep what they held.
        if (isOutputTimecodeIndex(AjaTimecodeIndex(index))) timecodes[size_t(index)] = value;
    }
}

void AjaTransfer::setTimecode(AjaTimecodeIndex index, const AjaRp188& value) {
    if (int(index) >= 0 && int(index) < kAjaTimecodeIndexCount) timecodes[size_t(index)] = value;
}

AjaRp188 AjaTransfer::timecode(AjaTimecodeIndex index) const {
    if (int(index) < 0 || int(index) >= kAjaTimecodeIndexCount) return AjaRp188::invalid();
    return timecodes[size_t(index)];
}

}  // namespace orvelo::devices::aja
