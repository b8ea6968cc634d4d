// What the layer derives without a card: frame sizes of each raster, audio cadences,
// which reference rates an output can lock to, RP188 bit layout, CRC and timecode indexes.

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>
#include <vector>

#include "devices/aja/AjaAutoCirculate.h"
#include "devices/aja/AjaTimecode.h"
#include "devices/aja/AjaVideoFormat.h"
#include "devices/aja/Crc32.h"

namespace orvelo::devices::aja {
namespace {

// Checks values that follow from arithmetic and tables alone, so no card or driver is opened here.
// The size checks run once for each Raster row through a parameterized suite, while the cadence,
// reference and timecode round-trip checks loop over small tables inside their tests. Timecodes
// are packed into two 32-bit words, read back, and then placed in the index slots of a transfer.
// The checksum tests compare the fast routine with the portable one, which is itself pinned by a
// known value. No test leaves state for another, so they can run in any order.
struct Raster {
    AjaVideoFormat format;
    int width;
    int height;
    // Bytes of one row after padding. Six 10-bit YCbCr pixels take 16 bytes, and the row is
    // rounded up to 128: 4096 pixels need 683 groups, 10928 bytes, padded to 11008.
    uint32_t rowBytes;
    uint32_t writeSize;
    // Whole frames, not fields, so 625i5000 counts as 25.
    double fps;
};

class AjaFormatSizes : public testing::TestWithParam<Raster> {};

TEST_P(AjaFormatSizes, RowsArePaddedToTheCardsMultipleAndFramesToItsPages) {
    const Raster& raster = GetParam();
    EXPECT_EQ(displayWidth(raster.format), raster.width);
    EXPECT_EQ(displayHeight(raster.format), raster.height);
    // The active size counts padded rows only, before any rounding to pages: 5504 * 1080 = 5944320
    // for the 2048-pixel raster.
    EXPECT_EQ(videoActiveSize(raster.format, AjaPixelFormat::YCbCr10), raster.rowBytes * uint32_t(raster.height));
    // The write size rounds that up to 4096-byte pages: 5944320 is 1451.25 pages, so 1452 pages or
    // 5947392 bytes. A 1920x1080 frame is exactly 1350 pages and gains nothing.
    EXPECT_EQ(videoWriteSize(raster.format, AjaPixelFormat::YCbCr10), raster.writeSize);
    EXPECT_EQ(videoWriteSize(raster.format, AjaPixelFormat::YCbCr10) % 4096, 0u);
    // The tolerance absorbs floating-point rounding but is tight enough to reject a shortened
    // 23.976 in place of 24000/1001.
    EXPECT_NEAR(framesPerSecond(frameRateOf(raster.format)), raster.fps, 1e-9);
    EXPECT_EQ(videoFormatFromNumber(int(raster.format)), raster.format);
}

// The 4x formats are named after one quadrant, so their expected width and height are twice the
// numbers in the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AjaFormatSizes,
    testing::Values(Raster{AjaVideoFormat::F1080p2500, 1920, 1080, 5120, 5529600, 25.0},
                    Raster{AjaVideoFormat::F1080p2398, 1920, 1080, 5120, 5529600, 24000.0 / 1001.0},
                    // 2048 pixels need 342 groups of six: 5472 bytes, padded to 5504.
                    Raster{AjaVideoFormat::F1080p2K5994A, 2048, 1080, 5504, 5947392, 60000.0 / 1001.0},
                    Raster{AjaVideoFormat::F4x1920x1080p5000, 3840, 2160, 10240, 22118400, 50.0},
                    Raster{AjaVideoFormat::F4x2048x1080p6000, 4096, 2160, 11008, 23777280, 60.0},
                    Raster{AjaVideoFormat::F625i5000, 720, 576, 1920, 1105920, 25.0}));

TEST(AjaFormatFacts, UnknownFormatsHaveNoSizeAndNoName) {
    EXPECT_EQ(videoFormatFromNumber(7), AjaVideoFormat::Unknown);
    EXPECT_EQ(videoFormatFromNumber(-1), AjaVideoFormat::Unknown);
    // An unknown format yields zero bytes instead of a plausible default, so a caller can tell
    // that there is nothing to send.
    EXPECT_EQ(videoWriteSize(AjaVideoFormat::Unknown, AjaPixelFormat::YCbCr10), 0u);
    EXPECT_EQ(videoFormatName(AjaVideoFormat::Unknown), "Unknown");
    EXPECT_EQ(standardOf(AjaVideoFormat::Unknown), AjaStandard::Invalid);
    EXPECT_EQ(videoFormatName(AjaVideoFormat::F1080i5000), "1080i50");
    EXPECT_FALSE(isProgressive(AjaVideoFormat::F1080i5000));
    EXPECT_EQ(standardOf(AjaVideoFormat::F4x2048x1080p2500), AjaStandard::S4096x2160p);
}

// At 29.97 a frame lasts 1601.6 samples at 48 kHz, so whole counts must vary and only five frames
// together come out even, at 8008. At 59.94 it is 800.8 and 4004; at 23.98 one frame is exactly
// 2002.
TEST(AjaFormatFacts, AudioCadencesAddUpToTheSampleRate) {
    struct Case {
        AjaFrameRate rate;
        int frames;
        uint32_t samples;
    };
    for (const Case& c :
         {Case{AjaFrameRate::R2997, 5, 8008}, Case{AjaFrameRate::R5994, 5, 4004}, Case{AjaFrameRate::R2398, 1, 2002},
          Case{AjaFrameRate::R2500, 1, 1920}, Case{AjaFrameRate::R6000, 1, 800}, Case{AjaFrameRate::Unknown, 1, 0}}) {
        uint32_t total = 0;
        // Counting starts at frame 5 so that the cadence is also checked beyond its first cycle.
        for (int frame = 0; frame < c.frames; ++frame)
            total += audioSamplesPerFrame(c.rate, AjaAudioRate::Rate48k, 5 + frame);
        EXPECT_EQ(total, c.samples) << int(c.rate);
    }
    // The sum alone would accept the long and short frames in any order; these two lines pin how
    // the cycle begins.
    EXPECT_EQ(audioSamplesPerFrame(AjaFrameRate::R2997, AjaAudioRate::Rate48k, 0), 1602u);
    EXPECT_EQ(audioSamplesPerFrame(AjaFrameRate::R2997, AjaAudioRate::Rate48k, 1), 1601u);
}

TEST(AjaFormatFacts, AnOutputLocksOnlyToAReferenceOfItsClockFamily) {
    struct Case {
        AjaFrameRate output;
        AjaFrameRate reference;
        bool locks;
    };
    for (const Case& c :
         {Case{AjaFrameRate::R2500, AjaFrameRate::R2500, true}, Case{AjaFrameRate::R2500, AjaFrameRate::R2997, false},
          Case{AjaFrameRate::R5994, AjaFrameRate::R2997, true}, Case{AjaFrameRate::R2398, AjaFrameRate::R5994, true},
          Case{AjaFrameRate::R2400, AjaFrameRate::R2398, false},
          Case{AjaFrameRate::R6000, AjaFrameRate::Unknown, false}}) {
        EXPECT_EQ(isMultiFormatCompatible(c.output, c.reference), c.locks) << int(c.output) << " " << int(c.reference);
    }
}

TEST(AjaTimecode, PacksTheSmpteBitLayout) {
    // 01:02:03:04 non-drop: frame units in bits 0-3, second units at 16, minute units at
    // 32 and hour units at 48.
    const AjaRp188 value = makeRp188({1, 2, 3, 4, false}, AjaTimecodeFormat::Fps25);
    EXPECT_EQ(value.low, 0x00030004u);
    EXPECT_EQ(value.high, 0x00010002u);
    // Each tens digit sits eight bits above its units. Frame 29 gives 0x209, and the flag adds
    // 0x400 to make 0x609; second 59 gives 0x0509 in the upper half. Minutes and hours fill the
    // high word in the same way.
    const AjaRp188 drop = makeRp188({23, 59, 59, 29, true}, AjaTimecodeFormat::Fps30Drop);
    // The drop-frame flag is bit 10.
    EXPECT_EQ(drop.low, 0x05090609u);
    EXPECT_EQ(drop.high, 0x02030509u);
}

// Frames 49, 58 and 59 matter most: the tens of frames have only two bits below the drop flag, so
// they cannot hold a 4 or a 5. The format must therefore be given to both packing and reading.
TEST(AjaTimecode, EveryTimeComesBackAsItWent) {
    struct Case {
        AjaTimecode time;
        AjaTimecodeFormat format;
    };
    for (const Case& c :
         {Case{{0, 0, 0, 0, false}, AjaTimecodeFormat::Fps24}, Case{{10, 59, 58, 24, false}, AjaTimecodeFormat::Fps25},
          Case{{1, 0, 0, 2, true}, AjaTimecodeFormat::Fps30Drop},
          Case{{23, 59, 59, 49, false}, AjaTimecodeFormat::Fps50},
          Case{{12, 34, 56, 59, true}, AjaTimecodeFormat::Fps60Drop},
          Case{{12, 34, 56, 58, false}, AjaTimecodeFormat::Fps60}}) {
        const auto back = readRp188(makeRp188(c.time, c.format), c.format);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.time) << c.time.hours << ":" << c.time.minutes << ":" << c.time.seconds << ":"
                                 << c.time.frames;
    }
    // The invalid marker must read as no time at all, not as some real timecode.
    EXPECT_FALSE(readRp188(AjaRp188::invalid(), AjaTimecodeFormat::Fps25));
}

TEST(AjaTransfer, OutputTimecodesGoToEverySdiIndexButNotTheAnalogOnes) {
    AjaTransfer transfer;
    const AjaRp188 sdi = makeRp188({1, 0, 0, 0, false}, AjaTimecodeFormat::Fps25);
    const AjaRp188 ltc = makeRp188({2, 0, 0, 0, false}, AjaTimecodeFormat::Fps25);
    transfer.setAllOutputTimecodes(sdi);
    // Set after the bulk call, so Ltc1 shows its own value either way; it is the untouched Ltc2
    // below that proves the bulk call skips the analog indexes.
    transfer.setTimecode(AjaTimecodeIndex::Ltc1, ltc);
    EXPECT_EQ(transfer.timecode(AjaTimecodeIndex::Sdi1), sdi);
    EXPECT_EQ(transfer.timecode(AjaTimecodeIndex::Sdi3Ltc), sdi);
    EXPECT_EQ(transfer.timecode(AjaTimecodeIndex::Sdi8Field2), sdi);
    EXPECT_EQ(transfer.timecode(AjaTimecodeIndex::Ltc1), ltc);
    EXPECT_FALSE(transfer.timecode(AjaTimecodeIndex::Default).isValid());
    EXPECT_FALSE(transfer.timecode(AjaTimecodeIndex::Ltc2).isValid());
    // Asking for the Invalid index must give an invalid timecode rather than read outside the
    // stored ones.
    EXPECT_FALSE(transfer.timecode(AjaTimecodeIndex::Invalid).isValid());
    EXPECT_EQ(timecodeIndexOf(AjaChannel::Channel3, false), AjaTimecodeIndex::Sdi3);
    EXPECT_EQ(timecodeIndexOf(AjaChannel::Channel3, true), AjaTimecodeIndex::Sdi3Ltc);
}

// This is the check value of CRC-32C (Castagnoli). The CRC-32 used by zip files gives 0xCBF43926
// for the same text, so the two must not be swapped.
TEST(Crc32, MatchesTheStandardCheckValue) {
    constexpr std::string_view kCheck = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(kCheck.data());
    EXPECT_EQ(crc32Of(bytes, kCheck.size()), 0xE3069283u);
    EXPECT_EQ(crc32OfPortable(bytes, kCheck.size()), 0xE3069283u);
    EXPECT_EQ(crc32Of(nullptr, 0), 0u);
}

// The fast path splits long blocks into lanes and joins them; every split, tail and
// misaligned start must give the table's value.
TEST(Crc32, TheFastPathAgreesWithTheTableAtEverySplit) {
    // The extra 64 bytes leave room for the cases that start at an odd offset and still cover a
    // full-size block.
    std::vector<uint8_t> block(8847360 + 64);
    uint32_t seed = 12345;
    // A fixed seed makes a failure repeatable. The byte is taken from bit 16 upwards because the
    // lowest bits of such a generator repeat after very few steps.
    for (uint8_t& byte : block) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    struct Case {
        size_t offset;
        size_t size;
    };
    // Sizes lie just below, at and above 8 and 12288 bytes, and several starts are not multiples
    // of eight. The last case ends on the final byte of the block.
    const Case cases[] = {{0, 1},       {0, 7},
                          {0, 8},       {3, 9},
                          {0, 12287},   {0, 12288},
                          {1, 12289},   {5, 12295},
                          {0, 5529600}, {7, 5529600 + 13},
                          {0, 8847360}, {2, block.size() - 2}};
    for (const Case& c : cases) {
        const uint8_t* start = block.data() + c.offset;
        EXPECT_EQ(crc32Of(start, c.size), crc32OfPortable(start, c.size)) << c.offset << "+" << c.size;
    }
}

}  // namespace
}  // namespace orvelo::devices::aja
