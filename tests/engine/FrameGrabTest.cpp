// The frame grab behind the clip thumbnail, through the C interface the application calls:
// the picture's size within the box, its colour at the time asked for, and clean failures.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BgraPixel.h"
#include "TestMedia.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

using test::Bgra;
using test::MediaRecipe;
using test::testMediaPath;

// Lets unique_ptr give the picture back through the C interface. unique_ptr skips its deleter on
// null, so a failed grab needs no special handling.
struct PictureRelease {
    void operator()(orvelo_pixel_buffer* picture) const { pixel_buffer_release(picture); }
};
using Picture = std::unique_ptr<orvelo_pixel_buffer, PictureRelease>;

Picture grab(const std::string& path, double seconds, int32_t maxWidth, int32_t maxHeight) {
    return Picture(player_grab_frame(path.c_str(), seconds, maxWidth, maxHeight));
}

// Steps down by the buffer's own bytes per row, which may be more than four times the width, then
// across by four bytes a pixel. The bytes lie in memory as blue, green, red, alpha.
Bgra centrePixel(orvelo_pixel_buffer* picture) {
    const int32_t x = pixel_buffer_get_width(picture) / 2;
    const int32_t y = pixel_buffer_get_height(picture) / 2;
    const uint8_t* pixel = pixel_buffer_get_base_address(picture) + pixel_buffer_get_bytes_per_row(picture) * y + 4 * x;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The limits are loose because the clip has been through H.264 and 4:2:0 YUV, which do not return
// exact RGB. Alpha is not part of that, so it must be exactly 255.
bool isRed(const Bgra& p) { return p.r > 200 && p.g < 60 && p.b < 60 && p.a == 255; }
bool isBlue(const Bgra& p) { return p.b > 200 && p.g < 60 && p.r < 60 && p.a == 255; }

// Two seconds of red, then three of blue, 320×180.
MediaRecipe redThenBlue() {
    return {"red-then-blue.mp4",
            {"-f", "lavfi", "-i", "color=c=red:size=320x180:rate=25:duration=2", "-f", "lavfi", "-i",
             "color=c=blue:size=320x180:rate=25:duration=3", "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]", "-map",
             "[v]", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"}};
}

// Anamorphic: stored 360×240, its pixels 32:27 wide, so shown 16:9; all red.
MediaRecipe anamorphicRed() {
    return {"anamorphic-red.mov",
            {"-f", "lavfi", "-i", "color=c=red:size=360x240:rate=25:duration=1", "-vf", "setsar=32/27", "-c:v",
             "libx264", "-pix_fmt", "yuv420p"}};
}

struct SizeCase {
    const char* name;
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t width;
    int32_t height;
};

// The smaller of the two box-to-picture ratios sets the scale, capped at 1. For the 100x100 box
// that is 100/320 = 0.3125, and 180 x 0.3125 = 56.25 gives 56 lines; for 400x45 it is 45/180 =
// 0.25, giving 80x45.
TEST(FrameGrab, FitsThePictureWithinTheBoxKeepingItsShape) {
    const std::string clip = testMediaPath(redThenBlue());
    ASSERT_FALSE(clip.empty());
    const SizeCase cases[] = {
        {"the thumbnail box, wide enough", 400, 224, 320, 180},  // never enlarged
        {"half size", 160, 90, 160, 90},
        {"narrow box sets the width", 100, 100, 100, 56},
        {"low box sets the height", 400, 45, 80, 45},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = grab(clip, 0.0, c.maxWidth, c.maxHeight);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(pixel_buffer_get_pixel_format(picture.get()), PIXEL_FORMAT_BGRA);
        EXPECT_EQ(pixel_buffer_get_width(picture.get()), c.width);
        EXPECT_EQ(pixel_buffer_get_height(picture.get()), c.height);
        EXPECT_TRUE(isRed(centrePixel(picture.get())));
    }
}

TEST(FrameGrab, ShowsThePictureAtTheTimeAsked) {
    const std::string clip = testMediaPath(redThenBlue());
    ASSERT_FALSE(clip.empty());
    // The temporary Picture lives until the end of the full expression, so the buffer is still
    // held while centrePixel reads it. Red ends at 2 s, so 4 s is well inside the blue.
    EXPECT_TRUE(isRed(centrePixel(grab(clip, 0.0, 160, 90).get())));
    EXPECT_TRUE(isBlue(centrePixel(grab(clip, 4.0, 160, 90).get())));
}

// 360 stored pixels, each 32/27 as wide as it is high, show as about 426.7 wide against 240 lines,
// which is 16:9 and fills the 160x90 box exactly.
TEST(FrameGrab, WidensAnamorphicPicturesAsTheyAreShown) {
    const std::string clip = testMediaPath(anamorphicRed());
    ASSERT_FALSE(clip.empty());
    // Stored 3:2, shown 16:9: taken as stored it would be 135 wide.
    const Picture picture = grab(clip, 0.0, 160, 90);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixel_buffer_get_width(picture.get()), 160);
    EXPECT_EQ(pixel_buffer_get_height(picture.get()), 90);
}

// Each failure must come back as a null picture. The last row uses a good clip, so only its zero
// width can be the cause.
TEST(FrameGrab, GivesNothingWhereThereIsNoPicture) {
    const std::string clip = testMediaPath(redThenBlue());
    const std::string sound = testMediaPath(test::media::wavStereo());
    // The name ends in .mov but the content is one repeated byte, so the file opens from disk yet
    // holds no movie structure.
    const std::string corrupt = test::writeScratchFile("corrupt.mov", std::string(4096, '\x5a'));
    const struct {
        const char* name;
        std::string path;
        int32_t maxWidth;
    } cases[] = {
        {"missing file", test::scratchFolder() + "/no-such-clip.mov", 160},
        {"corrupt file", corrupt, 160},
        {"sound only", sound, 160},
        {"empty box", clip, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grab(c.path, 0.0, c.maxWidth, 90), nullptr);
    }
    // A null path cannot go through grab, which takes a std::string, so the C function is called
    // directly.
    EXPECT_EQ(player_grab_frame(nullptr, 0.0, 160, 90), nullptr);
}

}  // namespace
}  // namespace orvelo::engine
