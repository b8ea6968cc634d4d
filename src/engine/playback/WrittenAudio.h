#pragma once

// The programme audio each recent write carried, by the display-lag entry it was written
// as: a frame written again after the output dropped its queue carries the same sound.
// Each slot keeps its storage, so that steady play copies into it without allocating.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvelo::engine {

class WrittenAudio {
public:
    void keep(uint64_t sequence, const uint8_t* audio, size_t bytes);
    // Empty when the write carried none, or a later write has taken its slot.
    std::span<const uint8_t> of(uint64_t sequence) const;

private:
    // More writes than any device queues.
    static constexpr size_t kSlots = 32;
    struct Slot {
        uint64_t sequence = 0;
        std::vector<uint8_t> bytes;
    };
    std::array<Slot, kSlots> slots_;
};

}  // namespace orvelo::engine
