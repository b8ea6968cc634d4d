/*
 * Copies audio into a ring indexed by sequence modulo 32.
 */
#include "engine/playback/WrittenAudio.h"

namespace orvelo::engine {

void WrittenAudio::keep(uint64_t sequence, const uint8_t* audio, size_t bytes) {
    Slot& slot = slots_[sequence % kSlots];
    slot.sequence = sequence;
    // Null must give an empty range below, whatever its length.
    if (audio == nullptr) bytes = 0;
    slot.bytes.assign(audio, audio + bytes);
}

std::span<const uint8_t> WrittenAudio::of(uint64_t sequence) const {
    const Slot& slot = slots_[sequence % kSlots];
    // Once 33 is kept, asking for 1 finds 33 there.
    if (slot.sequence != sequence) return {};
    return slot.bytes;
}

}  // namespace orvelo::engine
