/*
 * Turns a timecode into the 80 bits of an LTC frame and draws them as a square wave into one
 * channel of an interleaved block. packLTCBits builds the word afresh on every call, and
 * writeLTCToChannel picks the whole word or one half of it and stretches those cells over the
 * sample frames given. The only state carried between calls is the caller's polarity, so frames
 * must be written in playing order with the same variable.
 */
#include "engine/audio/LtcWriter.h"

#include <algorithm>

namespace orvelo::engine {

namespace {

constexpr int kSyncWordStart = 64;
constexpr uint8_t kSyncWord[16] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
constexpr double kLtcFullScale = 2147483647.0;

// `width` bits of `value`, least significant first, from bit `start`.
void putBits(LtcBits& bits, int start, int width, int32_t value) {
    for (int bit = 0; bit < width; ++bit) bits[size_t(start + bit)] = uint8_t((value >> bit) & 1);
}

// Tens that do not fit are cut by putBits: 45 frames has tens 4, binary 100, and a two-bit field
// keeps 0, so it reads as 05.
void putBcd(LtcBits& bits, int unitsStart, int tensStart, int tensWidth, int32_t value) {
    value = std::max(value, 0);
    putBits(bits, unitsStart, 4, value % 10);
    putBits(bits, tensStart, tensWidth, value / 10);
}

}  // namespace

void packLTCBits(LtcBits& bits, const TimecodeFields& timecode, bool dropFrame) {
    bits.fill(0);
    putBcd(bits, 0, 8, 2, timecode.frames);
    bits[10] = dropFrame ? 1 : 0;
    putBcd(bits, 16, 24, 3, timecode.seconds);
    putBcd(bits, 32, 40, 3, timecode.minutes);
    putBcd(bits, 48, 56, 2, std::max(timecode.hours, 0) % 24);
    std::copy(std::begin(kSyncWord), std::end(kSyncWord), bits.begin() + kSyncWordStart);
}

void writeLTCToChannel(int32_t* block, int64_t sampleFrames, int32_t channel, const TimecodeFields& timecode,
                       bool dropFrame, int32_t& polarity, float level, LtcSpan span) {
    if (block == nullptr || sampleFrames < 1) return;
    LtcBits bits;
    packLTCBits(bits, timecode, dropFrame);
    const int cells = span == LtcSpan::Whole ? kLtcBitsPerFrame : kLtcBitsPerFrame / 2;
    const int firstBit = span == LtcSpan::SecondHalf ? kLtcBitsPerFrame / 2 : 0;
    channel = std::clamp(channel, 0, kLtcBlockChannels - 1);
    // A level that is not a number writes silence rather than an undefined amplitude.
    const double clampedLevel = level > 0 ? std::min(double(level), 1.0) : 0.0;
    const auto amplitude = int32_t(clampedLevel * kLtcFullScale);
    int32_t* column = block + channel;
    int32_t state = polarity < 0 ? -1 : 1;

    // Biphase mark: an edge at the start of every cell, and one more in the middle of a 1.
    const double samplesPerCell = double(sampleFrames) / cells;
    int64_t sample = 0;
    for (int cell = 0; cell < cells; ++cell) {
        // Both edges are computed from the cell number, so rounding does not add up. With 1602
        // sample frames and 80 cells a cell is 20.025 wide: the first runs from 0 to 20, and a 1
        // flips again at 10.
        const auto start = int64_t(samplesPerCell * cell);
        const auto end = int64_t(samplesPerCell * (cell + 1));
        // For a 0 the middle is the end, so the first loop fills the cell and no second flip
        // follows.
        const int64_t middle = bits[size_t(firstBit + cell)] != 0 ? (start + end) / 2 : end;
        const int64_t stop = std::min(end, sampleFrames);
        state = -state;
        for (; sample < std::min(middle, stop); ++sample) column[sample * kLtcBlockChannels] = state * amplitude;
        if (middle < end) state = -state;
        for (; sample < stop; ++sample) column[sample * kLtcBlockChannels] = state * amplitude;
    }
    // Rounding the last edge down can leave a sample over; it holds the final level.
    for (; sample < sampleFrames; ++sample) column[sample * kLtcBlockChannels] = state * amplitude;
    polarity = state;
}

}  // namespace orvelo::engine
