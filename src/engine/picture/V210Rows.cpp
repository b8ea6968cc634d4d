/*
 * Moves 10-bit samples in and out of v210 words, a six-pixel group at a time. Packing and
 * unpacking use the same field order, so unpacking a packed row returns its samples, including the
 * repeated ones past the width.
 */
#include "engine/picture/V210Rows.h"

#include <algorithm>

namespace orvelo::engine {

namespace {

// Samples must not exceed 1023: nothing is masked here, so a larger one would spill into its
// neighbour's bits.
uint32_t packedWord(uint32_t first, uint32_t second, uint32_t third) { return first | (second << 10) | (third << 20); }

uint16_t field(uint32_t word, int index) { return uint16_t((word >> (10 * index)) & 0x3FF); }

}  // namespace

void packV210Row(const V210RowSamples& samples, int32_t width, uint32_t* words) {
    const int32_t groups = (width + 5) / 6;
    const int32_t pairs = (width + 1) / 2;
    // Width must be at least 1, as the last sample is read at width - 1. Width 1280 fills luma
    // 1280 to 1283 and chroma 640 and 641, completing group 214.
    std::fill(samples.luma + width, samples.luma + 6 * groups, samples.luma[width - 1]);
    std::fill(samples.cb + pairs, samples.cb + 3 * groups, samples.cb[pairs - 1]);
    std::fill(samples.cr + pairs, samples.cr + 3 * groups, samples.cr[pairs - 1]);
    for (int32_t group = 0; group < groups; ++group, words += 4) {
        const uint16_t* y = samples.luma + 6 * group;
        const uint16_t* cb = samples.cb + 3 * group;
        const uint16_t* cr = samples.cr + 3 * group;
        words[0] = packedWord(cb[0], y[0], cr[0]);
        words[1] = packedWord(y[1], cb[1], y[2]);
        words[2] = packedWord(cr[1], y[3], cb[2]);
        words[3] = packedWord(y[4], cr[2], y[5]);
    }
}

// Writes whole groups, so the arrays need room beyond the width: 1280 pixels read 856 words and
// store 1284 luma samples and 642 of each chroma.
void unpackV210Row(const uint32_t* words, int32_t width, const V210RowSamples& samples) {
    const int32_t groups = (width + 5) / 6;
    for (int32_t group = 0; group < groups; ++group, words += 4) {
        uint16_t* y = samples.luma + 6 * group;
        uint16_t* cb = samples.cb + 3 * group;
        uint16_t* cr = samples.cr + 3 * group;
        cb[0] = field(words[0], 0);
        y[0] = field(words[0], 1);
        cr[0] = field(words[0], 2);
        y[1] = field(words[1], 0);
        cb[1] = field(words[1], 1);
        y[2] = field(words[1], 2);
        cr[1] = field(words[2], 0);
        y[3] = field(words[2], 1);
        cb[2] = field(words[2], 2);
        y[4] = field(words[3], 0);
        cr[2] = field(words[3], 1);
        y[5] = field(words[3], 2);
    }
}

}  // namespace orvelo::engine
