// The DeckLink sink's display modes, time bases, audio cadence and frame rows, as the
// rasters and rates the engine asks for map onto them.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/output/decklink/BMDDeviceSink.h"

namespace orvelo::engine {
namespace {

// Takes the highest byte first, so 0x48703235 reads "Hp25" whatever the machine's byte order.
std::string codeText(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += char((code >> shift) & 0xff);
    return text;
}

TEST(BMDDisplayModes, RasterPicksTheFamilyAndRateTheBandBoundsFallingBelow) {
    struct Case {
        int32_t width;
        int32_t height;
        double fps;
        const char* mode;
    };
    // Rates sit on both sides of the band edges: at 1920x1080, 59.97 gives Hp59 and 59.98 gives
    // Hp60. A rate between two modes falls to the lower one, 55 to Hp50 and 40 to Hp30. At
    // 1280x720 the lowest mode expected is hp50, so 29.97 and 25 go up to it. A raster of no
    // listed family gives iunk at a rate that is otherwise fine.
    const Case cases[] = {
        {1920, 1080, 29.97, "Hp29"}, {1920, 1080, 59.97, "Hp59"}, {1920, 1080, 59.98, "Hp60"},
        {1920, 1080, 60, "Hp60"},    {1920, 1080, 55, "Hp50"},    {1920, 1080, 50, "Hp50"},
        {1920, 1080, 49, "Hp48"},    {1920, 1080, 48, "Hp48"},    {1920, 1080, 47.95, "Hp47"},
        {1920, 1080, 40, "Hp30"},    {1920, 1080, 30, "Hp30"},    {1920, 1080, 29.985, "Hp29"},
        {1920, 1080, 28.5, "Hp25"},  {1920, 1080, 25, "Hp25"},    {1920, 1080, 24.5, "24ps"},
        {1920, 1080, 24, "24ps"},    {1920, 1080, 23.99, "23ps"}, {1920, 1080, 23.976, "23ps"},
        {3840, 2160, 25, "4k25"},    {3840, 2160, 59.94, "4k59"}, {7680, 4320, 23.976, "8k23"},
        {7680, 4320, 60, "8k60"},    {1280, 720, 60, "hp60"},     {1280, 720, 59.94, "hp59"},
        {1280, 720, 29.97, "hp50"},  {1280, 720, 25, "hp50"},     {2048, 1080, 25, "iunk"},
        {720, 576, 25, "iunk"},      {0, 0, 0, "iunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.fps));
        EXPECT_EQ(codeText(BMDDeviceSink::modeFromSpec(c.width, c.height, c.fps)), c.mode);
    }
}

TEST(BMDDisplayModes, TimeBaseAndFiveFrameCadenceFollowTheRate) {
    struct Case {
        double fps;
        int64_t timeScale;
        int64_t frameDuration;
        std::array<int32_t, 5> cadence;
    };
    // The cadence is the count of 48 kHz samples for each of five successive frames. At 30000/1001
    // a frame lasts 1601.6 samples, so five must add up to 8008: three of 1602 and two of 1601. At
    // 60000/1001 five frames hold 4004, four of 801 and one of 800.
    const Case cases[] = {
        {29.97, 30000, 1001, {1602, 1602, 1602, 1601, 1601}},
        {29.98, 30000, 1001, {1602, 1602, 1602, 1601, 1601}},
        {59.94, 60000, 1001, {801, 801, 801, 801, 800}},
        {23.976, 24000, 1001, {2002, 2002, 2002, 2002, 2002}},
        {47.95, 48000, 1001, {1001, 1001, 1001, 1001, 1001}},
        {25, 25000, 1000, {1920, 1920, 1920, 1920, 1920}},
        {50, 50000, 1000, {960, 960, 960, 960, 960}},
        {24.4, 24000, 1000, {2000, 2000, 2000, 2000, 2000}},
        {0, 0, 1000, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        const BMDTimeBase base = BMDDeviceSink::makeTimeBase(c.fps);
        EXPECT_EQ(base.timeScale, c.timeScale);
        EXPECT_EQ(base.frameDuration, c.frameDuration);
        EXPECT_EQ(BMDDeviceSink::computeCadence(base.timeScale, base.frameDuration), c.cadence);
    }
    // A frame duration of zero gives five zeros, as the time scale of zero does in the last case
    // above.
    EXPECT_EQ(BMDDeviceSink::computeCadence(30000, 0), (std::array<int32_t, 5>{}));
}

// A v210 group is 48 pixels in 128 bytes, and a row is rounded up to whole groups: 1920 takes 40
// groups, 5120 bytes, while 1280 needs 26.7 and so takes 27, 3456 bytes. With the flag set a pixel
// takes 4 bytes, 1920 * 4 = 7680.
TEST(BMDDisplayModes, RowsHoldWholeV210GroupsOrFourBytesAPixel) {
    EXPECT_EQ(BMDDeviceSink::rowBytesFor(1920, false), 5120);
    EXPECT_EQ(BMDDeviceSink::rowBytesFor(1280, false), 3456);
    EXPECT_EQ(BMDDeviceSink::rowBytesFor(3840, false), 10240);
    EXPECT_EQ(BMDDeviceSink::rowBytesFor(1920, true), 7680);
}

}  // namespace
}  // namespace orvelo::engine
