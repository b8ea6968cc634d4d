#include "devices/aja/Crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace orvelo::devices::aja {
namespace {

constexpr uint32_t kReflectedPolynomial = 0x82F63B78u;

// Slice-by-8 tables: table[k][b] is the register after byte b followed by k zero bytes.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SliceTables makeSliceTables() {
    SliceTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ kReflectedPolynomial : crc >> 1;
        tables[0][byte] = crc;
    }
    for (size_t slice = 1; slice < tables.size(); ++slice)
        for (uint32_t byte = 0; byte < 256; ++byte)
            tables[slice][byte] = (tables[slice - 1][byte] >> 8) ^ tables[0][tables[slice - 1][byte] & 0xFFu];
    return tables;
}

constexpr SliceTables kSliceTables = makeSliceTables();

uint64_t loadWord(const uint8_t* data) {
    uint64_t word;
    std::memcpy(&word, data, sizeof word);
    return word;
}

// Runs the register over the bytes (no pre- or post-inversion).
uint32_t updatePortable(uint32_t crc, const uint8_t* data, size_t size) {
    for (; size >= 8; data += 8, size -= 8) {
        const uint64_t word = loadWord(data) ^ crc;
        crc = kSliceTables[7][word & 0xFF] ^ kSliceTables[6][(word >> 8) & 0xFF] ^
              kSliceTables[5][(word >> 16) & 0xFF] ^ kSliceTables[4][(word >> 24) & 0xFF] ^
              kSliceTables[3][(word >> 32) & 0xFF] ^ kSliceTables[2][(word >> 40) & 0xFF] ^
              kSliceTables[1][(word >> 48) & 0xFF] ^ kSliceTables[0][word >> 56];
    }
    for (; size > 0; ++data, --size) crc = (crc >> 8) ^ kSliceTables[0][(crc ^ *data) & 0xFFu];
    return crc;
}

#if defined(__x86_64__)
// a·b modulo the polynomial, both in the reflected bit order (bit 31 is x^0).
uint32_t multiplyModulo(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1u) ? (b >> 1) ^ kReflectedPolynomial : b >> 1;
    }
    return product;
}

// x^(8·bytes) modulo the polynomial: what moving a register past that many zero bytes multiplies it by.
uint32_t zeroBytesOperator(size_t bytes) {
    static const std::array<uint32_t, 64> kPowers = [] {
        std::array<uint32_t, 64> powers{};  // powers[k] = x^(2^k)
        powers[0] = 1u << 30;
        for (size_t k = 1; k < powers.size(); ++k) powers[k] = multiplyModulo(powers[k - 1], powers[k - 1]);
        return powers;
    }();
    uint32_t result = 1u << 31;  // x^0
    for (size_t k = 3; bytes != 0; bytes >>= 1, ++k)
        if (bytes & 1u) result = multiplyModulo(kPowers[k], result);
    return result;
}

__attribute__((target("sse4.2"))) uint32_t updateLane(uint32_t crc, const uint8_t* data, size_t words) {
    uint64_t wide = crc;
    for (size_t i = 0; i < words; ++i) wide = _mm_crc32_u64(wide, loadWord(data + i * 8));
    return uint32_t(wide);
}

// The instruction has a latency of three cycles and a throughput of one, so three
// independent lanes over the three thirds of the block keep it busy; their registers are
// then joined by shifting each past the bytes that follow it.
__attribute__((target("sse4.2"))) uint32_t updateHardware(uint32_t crc, const uint8_t* data, size_t size) {
    constexpr size_t kLanes = 3;
    constexpr size_t kMinimumToSplit = 3 * 4096;
    if (size >= kMinimumToSplit) {
        const size_t laneWords = size / 8 / kLanes;
        const size_t laneBytes = laneWords * 8;
        uint64_t a = crc, b = 0, c = 0;
        const uint8_t* laneA = data;
        const uint8_t* laneB = data + laneBytes;
        const uint8_t* laneC = data + 2 * laneBytes;
        for (size_t i = 0; i < laneWords; ++i) {
            a = _mm_crc32_u64(a, loadWord(laneA + i * 8));
            b = _mm_crc32_u64(b, loadWord(laneB + i * 8));
            c = _mm_crc32_u64(c, loadWord(laneC + i * 8));
        }
        const uint32_t shift = zeroBytesOperator(laneBytes);
        crc = multiplyModulo(shift, multiplyModulo(shift, uint32_t(a)) ^ uint32_t(b)) ^ uint32_t(c);
        data += kLanes * laneBytes;
        size -= kLanes * laneBytes;
    }
    crc = updateLane(crc, data, size / 8);
    data += size / 8 * 8;
    for (size_t i = 0; i < size % 8; ++i) crc = _mm_crc32_u8(crc, data[i]);
    return crc;
}

bool hasCrcInstruction() {
    static const bool kHas = __builtin_cpu_supports("sse4.2");
    return kHas;
}
#endif

}  // namespace

uint32_t crc32Of(const uint8_t* data, size_t size) {
#if defined(__x86_64__)
    if (hasCrcInstruction()) return ~updateHardware(~0u, data, size);
#endif
    return ~updatePortable(~0u, data, size);
}

uint32_t crc32OfPortable(const uint8_t* data, size_t size) { return ~updatePortable(~0u, data, size); }

}  // namespace orvelo::devices::aja
