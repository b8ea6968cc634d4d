// The idle pictures the device sinks render once per change: the logo centred on its
// ground (and the line when its asset is missing), and a picture file fitted whole into
// the output raster on black.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "engine/output/IdleImageFit.h"
#include "engine/output/OrveloLogo.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// Owns the pixels a test draws into, with a bitmap view over them. The view points into bytes, so
// bytes must not be reallocated while the canvas is in use, and a copied Canvas would still view
// the pixels of the first.
struct Canvas {
    std::vector<uint8_t> bytes;
    RgbaBitmap bitmap;

    // Opaque black, each row `padding` bytes longer than its pixels, the padding 0x5A.
    Canvas(int32_t width, int32_t height, size_t padding = 0) {
        // The stride is in bytes: 320 pixels with 24 bytes of padding give 320 x 4 + 24 = 1304.
        const size_t stride = size_t(width) * 4 + padding;
        bytes.assign(stride * size_t(height), 0x5A);
        bitmap = {bytes.data(), stride, width, height};
        fillOpaque(bitmap, 0, 0, 0);
    }
    const uint8_t* at(int32_t x, int32_t y) const { return bitmap.row(y) + size_t(x) * 4; }
    // Alpha must be 255 as well, so a pixel of the right colour that is not opaque does not match.
    bool is(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) const {
        const uint8_t* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b && p[3] == 255;
    }
};

// Starts inside out, so the first pixel found sets all four edges. If none is found, right stays
// -1, which the tests use as the sign that nothing was drawn.
struct Box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right and bottom inclusive
};

// The box of every pixel that is not the ground colour.
Box drawnBox(const Canvas& canvas, uint8_t r, uint8_t g, uint8_t b) {
    // Scans the whole canvas, since a logo or picture may have ground-coloured pixels inside it
    // and a search that stopped at the first one would give too small a box.
    Box box;
    for (int32_t y = 0; y < canvas.bitmap.height; ++y)
        for (int32_t x = 0; x < canvas.bitmap.width; ++x)
            if (!canvas.is(x, y, r, g, b)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The bounds come from the width alone: at 1920 the logo is 0.38 x 1920 = 729.6 wide, so it runs
// from 595.2 to 1324.8, with one pixel allowed on each side for blending. The 640x64 canvas is a
// low strip that tests a height small against the width.
TEST(OrveloLogo, DrawnCentredAtThirtyEightHundredthsOfTheWidthOnItsGround) {
    const RgbaPicture& logo = orveloLogo();
    ASSERT_FALSE(logo.empty()) << "the logo asset is built into the program";
    struct Case {
        int32_t width, height;
    };
    for (const Case c : {Case{1920, 1080}, Case{1280, 720}, Case{3840, 2160}, Case{720, 486}, Case{640, 64}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Canvas canvas(c.width, c.height);
        drawOrveloLogoCentered(canvas.bitmap);
        for (const auto [x, y] : {std::pair{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}})
            EXPECT_TRUE(canvas.is(x, y, 13, 14, 16)) << "ground at " << x << "," << y;

        const double logoWidth = 0.38 * c.width;
        const double logoHeight = logoWidth * logo.height / logo.width;
        const Box box = drawnBox(canvas, 13, 14, 16);
        ASSERT_GE(box.right, 0) << "the logo shows";
        EXPECT_GE(box.left, (c.width - logoWidth) / 2 - 1);
        EXPECT_LE(box.right, (c.width + logoWidth) / 2 + 1);
        // The drawn box may fall up to a tenth short of the nominal width; at 1920 it must span at
        // least 656.64 pixels.
        EXPECT_GE(box.right - box.left + 1, 0.9 * logoWidth) << "the logo spans its width";
        // The edges are inclusive, hence the + 1: a box from 595 to 1324 has its centre at 960.
        EXPECT_NEAR((box.left + box.right + 1) / 2.0, c.width / 2.0, 2.0);
        // The vertical centre is checked only when the logo fits, because a logo higher than the
        // canvas is cut off and its visible box says little about where it was placed.
        if (logoHeight < c.height) {
            EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, c.height / 2.0, 2.0);
        }
    }
}

// Two kinds of missing asset are tried: a picture with nothing in it, and one that has pixel bytes
// but a zero dimension. Each call must log its own line, so two lines are expected, and the canvas
// must come back byte for byte as it was.
TEST(OrveloLogo, MissingAssetLeavesTheCanvasAndSaysSoEachTime) {
    log::Recorder recorder;
    Canvas canvas(64, 36);
    const std::vector<uint8_t> before = canvas.bytes;
    drawLogoCentered(canvas.bitmap, RgbaPicture{});
    drawLogoCentered(canvas.bitmap, RgbaPicture{{0, 0, 0, 0}, 1, 0});
    EXPECT_EQ(canvas.bytes, before) << "black stays black";
    const auto lines = recorder.linesTagged("[IDLE]");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[IDLE] OrveloLogo asset not found \u2014 idle branding stays black");
}

TEST(OrveloLogo, CEntryDrawsTheSameIntoRowsOfAnyStrideAndRefusesBadBitmaps) {
    Canvas plain(320, 180);
    drawOrveloLogoCentered(plain.bitmap);
    Canvas padded(320, 180, 24);
    zkDrawOrveloLogoCentered(padded.bytes.data(), padded.bitmap.bytesPerRow, 320, 180);
    // The strides differ, 1280 against 1304 bytes, so the canvases are compared row by row over
    // the pixels alone. The 24 bytes after each row must still be 0x5A, which shows that drawing
    // kept to the row's pixels.
    for (int32_t y = 0; y < 180; ++y) {
        ASSERT_TRUE(std::equal(plain.bitmap.row(y), plain.bitmap.row(y) + 320 * 4, padded.bitmap.row(y))) << y;
        ASSERT_TRUE(std::all_of(padded.bitmap.row(y) + 320 * 4, padded.bitmap.row(y) + 320 * 4 + 24,
                                [](uint8_t byte) { return byte == 0x5A; }));
    }

    // Each call breaks one rule: a stride of 127 where 32 pixels need 128 bytes, a zero width, a
    // negative height, a null address. The first three are given real memory, so any write would
    // show in the comparison.
    Canvas untouched(32, 8);
    const std::vector<uint8_t> before = untouched.bytes;
    zkDrawOrveloLogoCentered(untouched.bytes.data(), 32 * 4 - 1, 32, 8);
    zkDrawOrveloLogoCentered(untouched.bytes.data(), 32 * 4, 0, 8);
    zkDrawOrveloLogoCentered(untouched.bytes.data(), 32 * 4, 32, -1);
    zkDrawOrveloLogoCentered(nullptr, 32 * 4, 32, 8);
    EXPECT_EQ(untouched.bytes, before);
}

// Makes a one-frame picture of a single colour. The extension in the name chooses the file format,
// so the same recipe yields PNG or JPEG.
std::string solidPicture(const std::string& name, const std::string& colour, int width, int height) {
    return test::testMediaPath(
        {name,
         {"-f", "lavfi", "-i", "color=" + colour + ":s=" + std::to_string(width) + "x" + std::to_string(height),
          "-frames:v", "1"}});
}

// The smaller ratio sets the scale. For 4000x3000 on 1920x1080 that is 1080/3000 = 0.36, so the
// picture is 1440 wide with bars of (1920 - 1440) / 2 = 240, covering columns 240 to 1679. For
// 1920x200 the scale is 1 and the bars are (1080 - 200) / 2 = 440 lines. The 32x18 picture grows
// 40 times and leaves no bars.
TEST(IdleImageFit, PicturesAreFittedWholeAndCentredOnBlack) {
    struct Case {
        const char* name;
        std::string path;
        int32_t width, height;
        Box white;  // inclusive
    };
    const std::vector<Case> cases = {
        {"4000x3000 on 1920x1080: scaled by 0.36, bars left and right",
         solidPicture("idle-4000x3000.png", "white", 4000, 3000),
         1920,
         1080,
         {240, 0, 1679, 1079}},
        {"1920x200 on 1920x1080: bars above and below",
         solidPicture("idle-1920x200.png", "white", 1920, 200),
         1920,
         1080,
         {0, 440, 1919, 639}},
        {"a small picture is scaled up", solidPicture("idle-32x18.jpg", "white", 32, 18), 1280, 720, {0, 0, 1279, 719}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops here if the picture could not be made, since an empty path draws black and would
        // fail below for the wrong reason.
        ASSERT_FALSE(c.path.empty());
        Canvas canvas(c.width, c.height);
        EXPECT_TRUE(drawIdleImageFitted(c.path, canvas.bitmap));
        // The edges of the picture may blend; a pixel in from each edge is the picture's.
        EXPECT_GT(canvas.at(c.white.left + 1, c.white.top + 1)[0], 250);
        EXPECT_GT(canvas.at(c.white.right - 1, c.white.bottom - 1)[0], 250);
        // Two pixels outside the picture the bar must be exact black, which leaves one pixel for a
        // blended edge. Pictures that reach the sides have no bar to probe.
        if (c.white.left > 0) {
            EXPECT_TRUE(canvas.is(c.white.left - 2, c.height / 2, 0, 0, 0));
            EXPECT_TRUE(canvas.is(c.white.right + 2, c.height / 2, 0, 0, 0));
        }
        if (c.white.top > 0) {
            EXPECT_TRUE(canvas.is(c.width / 2, c.white.top - 2, 0, 0, 0));
            EXPECT_TRUE(canvas.is(c.width / 2, c.white.bottom + 2, 0, 0, 0));
        }
    }
}

// The return value is false in all three cases, but only a path that was given and failed is
// logged. The notes file has a .png name and holds plain text, so the content has to be what
// decides.
TEST(IdleImageFit, APictureThatCannotBeReadGivesBlackAndNamesTheFile) {
    const std::string notes = test::writeScratchFile("notes.png", "Running order\n1. Opener\n");
    const std::string missing = test::scratchFolder() + "/gone.png";
    struct Case {
        const char* name;
        std::string path;
        bool logged;
    };
    const Case cases[] = {
        {"no path: black, silently", "", false},
        {"a missing file", missing, true},
        {"a file that is no picture", notes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Recorder recorder;
        Canvas canvas(64, 36);
        // A new Canvas is already black, so it is overwritten with grey, half-transparent pixels;
        // only a function that paints the black itself can pass.
        std::fill(canvas.bytes.begin(), canvas.bytes.end(), 0x77);
        EXPECT_FALSE(drawIdleImageFitted(c.path, canvas.bitmap));
        // A right edge of -1 means that no pixel differed from opaque black.
        EXPECT_EQ(drawnBox(canvas, 0, 0, 0).right, -1) << "all opaque black";
        const auto lines = recorder.linesTagged("[AJA-SINK]");
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "[AJA-SINK] idle image: failed to load '" + c.path + "' \u2014 falling back to black");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
