#pragma once

// The checksum the simulated device records for each frame it is given, so a test can
// compare what reached the device with what it rendered: FNV-1a over 64-bit words (the tail
// byte by byte), cheap enough for every frame of a running output.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvelo::devices::decklink::simulated {

inline uint64_t frameChecksum(const uint8_t* bytes, size_t count) {
    uint64_t hash = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace orvelo::devices::decklink::simulated
