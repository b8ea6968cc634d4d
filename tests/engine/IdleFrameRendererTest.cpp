// The device's idle frame as the card receives it: which picture wins (hold, image,
// logo, black) and what each looks like in v210 at a real output raster.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "engine/output/IdleFrameRenderer.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr uint32_t kRowBytes = 5120;
// The card's write size is the active picture rounded up.
const IdleFrameRaster kRaster{kWidth, kHeight, kRowBytes, size_t(kRowBytes) * kHeight + 4096};

struct PairSample {
    uint32_t cb, y, cr;
};

// The 10-bit Cb, Y and Cr of the pixel pair starting at x (a multiple of 6), line y.
PairSample pairSampleAt(const std::vector<uint8_t>& frame, int32_t x, int32_t line) {
    uint32_t word;
    std::memcpy(&word, frame.data() + size_t(line) * kRowBytes + size_t(x / 6) * 16, sizeof word);
    return {word & 0x3FF, (word >> 10) & 0x3FF, (word >> 20) & 0x3FF};
}

bool isBlack(const PairSample& s) { return s.y == 64 && s.cb == 512 && s.cr == 512; }

std::string pictureOf(const std::string& colour) {
    return test::testMediaPath(
        {colour + "-64x48.png", {"-f", "lavfi", "-i", "color=c=" + colour + ":s=64x48", "-frames:v", "1"}});
}

TEST(IdleFrameRenderer, TheHoldImageWinsThenTheImageThenTheLogoThenBlack) {
    const std::string red = pictureOf("red");
    const std::string blue = pictureOf("blue");
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    enum class Looks { Red, Blue, LogoGround, Black };
    struct Case {
        const char* name;
        IdlePictureChoice choice;
        const char* label;
        Looks centre;
    };
    const Case cases[] = {
        {"hold over an image", {DeviceIdleKind::Image, blue, red}, "hold-still", Looks::Red},
        {"hold over black", {DeviceIdleKind::Black, "", blue}, "hold-still", Looks::Blue},
        {"image", {DeviceIdleKind::Image, red, ""}, "image", Looks::Red},
        {"text shows the logo, not the text", {DeviceIdleKind::Text, red, ""}, "text", Looks::LogoGround},
        {"black ignores the image path", {DeviceIdleKind::Black, red, ""}, "black", Looks::Black},
        {"image kind without a path", {DeviceIdleKind::Image, "", ""}, "image", Looks::Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> frame(10, 0xEE);
        EXPECT_STREQ(renderIdleFrame(c.choice, kRaster, frame), c.label);
        ASSERT_EQ(frame.size(), kRaster.frameBytes);
        // The logo is drawn at the centre; its ground is what the corner of a text frame shows.
        const PairSample probe =
            c.centre == Looks::LogoGround ? pairSampleAt(frame, 0, 0) : pairSampleAt(frame, 960, 540);
        switch (c.centre) {
        case Looks::Red: EXPECT_TRUE(probe.cr > 900 && probe.cb < 450) << probe.cb << " " << probe.cr; break;
        case Looks::Blue: EXPECT_TRUE(probe.cb > 900 && probe.cr < 512) << probe.cb << " " << probe.cr; break;
        // RGB (13, 14, 16) in BT.709 limited range.
        case Looks::LogoGround: EXPECT_EQ(probe.y, 108u); break;
        case Looks::Black: EXPECT_TRUE(isBlack(probe)); break;
        }
        if (c.centre == Looks::Red || c.centre == Looks::Blue) {
            EXPECT_TRUE(isBlack(pairSampleAt(frame, 0, 540))) << "a 4:3 picture leaves black bars left and right";
        }
    }
}

TEST(IdleFrameRenderer, APictureThatCannotBeReadGivesBlackWithItsLine) {
    const std::string missing = test::scratchFolder() + "/gone.png";
    for (const IdlePictureChoice& choice : {IdlePictureChoice{DeviceIdleKind::Image, missing, ""},
                                            IdlePictureChoice{DeviceIdleKind::Black, "", missing}}) {
        log::Recorder recorder;
        std::vector<uint8_t> frame;
        renderIdleFrame(choice, kRaster, frame);
        EXPECT_TRUE(isBlack(pairSampleAt(frame, 960, 540)));
        EXPECT_TRUE(
            recorder.contains("[AJA-SINK] idle image: failed to load '" + missing + "' \u2014 falling back to black"))
            << choice.holdImagePath;
    }
}

TEST(IdleFrameRenderer, ARasterTheFrameCannotHoldGivesBlack) {
    const std::string red = pictureOf("red");
    const IdleFrameRaster tooSmall{kWidth, kHeight, kRowBytes, 1000};
    std::vector<uint8_t> frame;
    EXPECT_STREQ(renderIdleFrame({DeviceIdleKind::Image, red, ""}, tooSmall, frame), "image");
    ASSERT_EQ(frame.size(), 1000u);
    EXPECT_TRUE(isBlack(pairSampleAt(frame, 0, 0)));
}

}  // namespace
}  // namespace orvelo::engine
