/*
 * Checks the LTC writer at two levels: the 80-bit word that packLTCBits lays out, and the biphase
 * wave that writeLTCToChannel draws from such a word in one column of an interleaved 32-bit block.
 * writeFrame gives most wave tests a zeroed block, so a stray write to another channel shows up as
 * a nonzero sample. Polarity is passed by reference and carries the wave's level from call to
 * call, so frames have to be written in playing order with the same variable. The last test hands
 * thirty frames to libltc as an independent reader.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LtcDecode.h"
#include "engine/audio/LtcWriter.h"

namespace orvelo::engine {
namespace {

constexpr int kChannels = kLtcBlockChannels;

// Numbers are stored with the least significant bit first, so 7 in four bits reads {1, 1, 1, 0}.
std::vector<int> bitsAt(const LtcBits& bits, int first, int count) {
    return std::vector<int>(bits.begin() + first, bits.begin() + first + count);
}

TEST(PackLTCBits, PlacesTheTimeFieldsFlagsAndSyncWord) {
    LtcBits bits;
    // 7 is not a valid bit, so an element that packLTCBits leaves unwritten fails the checks
    // below.
    bits.fill(7);
    packLTCBits(bits, {12, 34, 56, 17}, false);
    EXPECT_EQ(bitsAt(bits, 0, 4), (std::vector<int>{1, 1, 1, 0}));   // frame units 7
    EXPECT_EQ(bitsAt(bits, 8, 2), (std::vector<int>{1, 0}));         // frame tens 1
    EXPECT_EQ(bitsAt(bits, 16, 4), (std::vector<int>{0, 1, 1, 0}));  // seconds units 6
    EXPECT_EQ(bitsAt(bits, 24, 3), (std::vector<int>{1, 0, 1}));     // seconds tens 5
    EXPECT_EQ(bitsAt(bits, 32, 4), (std::vector<int>{0, 0, 1, 0}));  // minutes units 4
    EXPECT_EQ(bitsAt(bits, 40, 3), (std::vector<int>{1, 1, 0}));     // minutes tens 3
    EXPECT_EQ(bitsAt(bits, 48, 4), (std::vector<int>{0, 1, 0, 0}));  // hours units 2
    EXPECT_EQ(bitsAt(bits, 56, 2), (std::vector<int>{1, 0}));        // hours tens 1
    EXPECT_EQ(bitsAt(bits, 64, 16), (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));
    for (int userOrFlag : {4,  5,  6,  7,  10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 27, 28, 29, 30, 31,
                           36, 37, 38, 39, 43, 44, 45, 46, 47, 52, 53, 54, 55, 58, 59, 60, 61, 62, 63})
        EXPECT_EQ(bits[size_t(userOrFlag)], 0) << "bit " << userOrFlag;

    // Bit 10, zero in the list above, follows the drop-frame argument.
    packLTCBits(bits, {0, 1, 0, 2}, true);
    EXPECT_EQ(bits[10], 1);
}

TEST(PackLTCBits, WrapsHoursAtMidnightWithoutTouchingTheFlagBits) {
    struct Case {
        int32_t hours;
        std::vector<int> units;
        std::vector<int> tens;
    };
    // Hours are taken modulo 24: 39 becomes 15, so the units are 5, {1, 0, 1, 0}, and the tens are
    // 1, {1, 0}.
    const Case cases[] = {
        {23, {1, 1, 0, 0}, {0, 1}},
        {24, {0, 0, 0, 0}, {0, 0}},
        {39, {1, 0, 1, 0}, {1, 0}},  // 15
        {47, {1, 1, 0, 0}, {0, 1}},  // 23
    };
    for (const Case& c : cases) {
        LtcBits bits;
        packLTCBits(bits, {c.hours, 0, 0, 0}, false);
        EXPECT_EQ(bitsAt(bits, 48, 4), c.units) << c.hours;
        EXPECT_EQ(bitsAt(bits, 56, 2), c.tens) << c.hours;
        // Unwrapped, 47 would have tens 4, binary 100, whose third bit would spill into bit 58.
        EXPECT_EQ(bitsAt(bits, 58, 6), (std::vector<int>{0, 0, 0, 0, 0, 0})) << c.hours;
    }
}

// One LTC frame written alone into column `channel` of a zeroed block.
std::vector<int32_t> writeFrame(int64_t samples, int32_t channel, const TimecodeFields& timecode, int32_t& polarity,
                                float level = 1.0f) {
    std::vector<int32_t> block(size_t(samples) * kChannels, 0);
    writeLTCToChannel(block.data(), samples, channel, timecode, false, polarity, level);
    return block;
}

TEST(WriteLTCToChannel, SplitsTheFrameIntoEightyBiphaseCells) {
    // At 25 fps: 1920 samples, 24 per cell; a 1 flips again at sample 12 of its cell.
    int32_t polarity = 1;
    const std::vector<int32_t> block = writeFrame(1920, 3, {12, 34, 56, 17}, polarity);
    LtcBits bits;
    packLTCBits(bits, {12, 34, 56, 17}, false);
    int32_t level = 1;
    for (int cell = 0; cell < kLtcBitsPerFrame; ++cell) {
        // Each cell opens with an edge, so a 0 leaves the level inverted, while a 1 with its
        // second edge ends on the level the previous cell ended on.
        level = -level;
        for (int sample = 0; sample < 24; ++sample) {
            if (sample == 12 && bits[size_t(cell)] == 1) level = -level;
            ASSERT_EQ(block[size_t(cell * 24 + sample) * kChannels + 3], level * 2147483647)
                << "cell " << cell << " sample " << sample;
        }
    }
    // The level after the last cell is handed back for the next frame to invert.
    EXPECT_EQ(polarity, level);
    for (size_t i = 0; i < block.size(); ++i) {
        if (i % kChannels != 3) {
            ASSERT_EQ(block[i], 0) << "other channels stay as they were";
        }
    }
}

TEST(WriteLTCToChannel, KeepsThePolarityContinuousFromFrameToFrame) {
    // Frame lengths of the 29.97 cadence, which does not divide into 80 cells evenly.
    int32_t polarity = 1;
    // Agrees with the starting polarity, so frame 0 has to begin below zero.
    int32_t lastSample = 1;
    for (int frame = 0; frame < 10; ++frame) {
        const int64_t samples = frame % 2 == 0 ? 1602 : 1601;
        const std::vector<int32_t> block = writeFrame(samples, 0, {0, 0, 0, frame}, polarity);
        // The first cell's edge inverts the level the previous frame ended on; the wave
        // has no extra edge at the boundary.
        EXPECT_EQ(block[0] > 0, lastSample < 0) << "frame " << frame;
        lastSample = block[size_t(samples - 1) * kChannels];
        EXPECT_EQ(lastSample > 0 ? 1 : -1, polarity) << "frame " << frame;
    }
}

TEST(WriteLTCToChannel, SplitsOneWordOverAFramePairAsTheWholeWordOverBoth) {
    int32_t wholePolarity = 1;
    const std::vector<int32_t> whole = writeFrame(1600, 2, {1, 2, 3, 14}, wholePolarity);
    int32_t polarity = 1;
    // 1600 samples give 20 per cell, so each half of 800 holds 40 cells. The second call continues
    // from the polarity the first one left; with any other value the edge between the halves could
    // be lost.
    std::vector<int32_t> halves(1600 * kChannels, 0);
    writeLTCToChannel(halves.data(), 800, 2, {1, 2, 3, 14}, false, polarity, 1.0f, LtcSpan::FirstHalf);
    writeLTCToChannel(halves.data() + 800 * kChannels, 800, 2, {1, 2, 3, 14}, false, polarity, 1.0f,
                      LtcSpan::SecondHalf);
    EXPECT_EQ(halves, whole);
    EXPECT_EQ(polarity, wholePolarity);
}

TEST(WriteLTCToChannel, ClampsChannelAndLevelAndSkipsAnEmptyFrame) {
    struct Case {
        int32_t channel;
        float level;
        int32_t expectedChannel;
        int32_t expectedAmplitude;
    };
    // Channels clamp to 0 through 15 and levels to 0 through 1. The amplitude is cut, not rounded:
    // half of 2147483647 is 1073741823.5 and gives 1073741823.
    const Case cases[] = {
        {-3, 0.5f, 0, 1073741823},
        {20, 2.0f, 15, 2147483647},
        {7, -1.0f, 7, 0},
        {7, 0.001f, 7, 2147483},
    };
    for (const Case& c : cases) {
        int32_t polarity = 1;
        const std::vector<int32_t> block = writeFrame(800, c.channel, {1, 2, 3, 4}, polarity, c.level);
        // Only the positive half of the wave counts here, which is enough because it swings
        // equally far both ways.
        int32_t peak = 0;
        for (size_t i = 0; i < block.size(); ++i) {
            if (int32_t(i % kChannels) != c.expectedChannel) {
                ASSERT_EQ(block[i], 0) << c.channel;
            }
            peak = std::max(peak, block[i]);
        }
        EXPECT_EQ(peak, c.expectedAmplitude) << c.channel << " at " << c.level;
    }

    // A frame without samples must not make the opening edge either, which would turn -1 into 1.
    int32_t polarity = -1;
    int32_t untouched = 5;
    writeLTCToChannel(&untouched, 0, 0, {1, 2, 3, 4}, false, polarity, 1.0f);
    EXPECT_EQ(untouched, 5);
    EXPECT_EQ(polarity, -1);
}

TEST(WriteLTCToChannel, DecodesWithLibltc) {
    test::LtcChannelTap tap(15);
    int32_t polarity = 1;
    for (int frame = 0; frame < 30; ++frame) {
        // Frames 25 to 29 repeat the numbers 0 to 4 within the same second, hence the modulo in
        // the check below.
        const std::vector<int32_t> block = writeFrame(1920, 15, {23, 59, 59, frame % 25}, polarity, 0.5f);
        tap.append(reinterpret_cast<const uint8_t*>(block.data()), block.size() * sizeof(int32_t));
    }
    const std::vector<test::DecodedLtcFrame> decoded = tap.decode(1920);
    // One of the thirty frames may go undecoded.
    ASSERT_GE(decoded.size(), 29u);
    for (const test::DecodedLtcFrame& frame : decoded) {
        // Adding half a frame before dividing picks the nearest frame, so a start reported a
        // little early still matches: 1900 gives 2860 / 1920 = 1.
        const int64_t index = (frame.startSample + 960) / 1920;
        EXPECT_EQ(frame.hours, 23);
        EXPECT_EQ(frame.frames, index % 25) << "at sample " << frame.startSample;
    }
}

}  // namespace
}  // namespace orvelo::engine
