// Stills drawn at the output raster: every image kind this machine's ffmpeg writes,
// letterboxing and pillarboxing on black, transparency, EXIF orientation, files that are no
// picture, and images about the pixel limit, whose memory the process's peak resident size
// shows.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BgraPixel.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/media/FrameGrab.h"
#include "engine/media/StillImageRenderer.h"

namespace orvelo::engine {
namespace {

using test::Bgra;

// Reads 8-bit BGRA only: four bytes a pixel, blue first. Going through row(y) keeps any padding
// between rows out of the sum. Nothing checks the range, so x and y must lie inside the picture.
Bgra pixelAt(const PixelBuffer& picture, int32_t x, int32_t y) {
    const uint8_t* pixel = picture.row(y) + 4 * x;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool isOpaqueBlack(const Bgra& p) { return p.b == 0 && p.g == 0 && p.r == 0 && p.a == 255; }
// The wide limits leave room for what lossy kinds such as JPEG do to pure red; alpha has no such
// leeway and must be 255.
bool isDrawnRed(const Bgra& p) { return p.r > 200 && p.g < 70 && p.b < 70 && p.a == 255; }

// Stops at the first pixel that differs. A picture without rows would pass as well, so a test that
// cares about the size has to check it separately.
bool allOpaqueBlack(const PixelBuffer& picture) {
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            if (!isOpaqueBlack(pixelAt(picture, x, y))) return false;
    return true;
}

// A solid image made by ffmpeg; empty when it cannot write the kind. `colour` may carry
// an alpha ("red@0.5"), which an image with `alpha` keeps.
std::string solidImage(const std::string& name, const std::string& colour, int width, int height,
                       std::vector<std::string> encoding = {}, bool alpha = false) {
    // The colour is made at 64 × 64 and then scaled, so 1 × 1 and 4000 × 1000 take the same route,
    // and nearest neighbour copies pixels without blending. ffmpeg's scale filter keeps the
    // display shape by changing the sample aspect ratio, 1:4 for 4000 × 1000 from a square;
    // setsar=1 puts it back to square pixels.
    const std::string source = "color=c=" + colour + ":s=64x64" + (alpha ? ",format=rgba" : "") +
                               ",scale=" + std::to_string(width) + ":" + std::to_string(height) +
                               ":flags=neighbor,setsar=1";
    test::MediaRecipe recipe{name, {"-f", "lavfi", "-i", source, "-frames:v", "1"}};
    // Added after the input, where ffmpeg takes them as options of the output file, such as the
    // choice of encoder.
    recipe.arguments.insert(recipe.arguments.end(), encoding.begin(), encoding.end());
    return test::testMediaPath(recipe);
}

// 320 × 180 has the shape of 1920 × 1080 and grows by six both ways, so no bars may appear.
TEST(StillImageRenderer, EveryStillKindFfmpegWritesIsDrawn) {
    struct Case {
        const char* extension;
        std::vector<std::string> encoding;
    };
    // Only jp2 names its encoder; for the others ffmpeg picks one from the extension.
    const Case cases[] = {
        {"jpg", {}}, {"jpeg", {}}, {"png", {}},
        {"tif", {}}, {"tiff", {}}, {"bmp", {}},
        {"gif", {}}, {"webp", {}}, {"jp2", {"-c:v", "jpeg2000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string path = solidImage(std::string("red.") + c.extension, "red", 320, 180, c.encoding);
        ASSERT_FALSE(path.empty());
        // Starts out filled, so the check below proves that a successful render clears the text
        // and does not merely leave it alone.
        std::string error = "left over";
        const RetainedPixelBuffer picture = renderImageBGRA(path, 1920, 1080, &error);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(picture->pixelFormat(), kPixelFormatBGRA);
        EXPECT_EQ(picture->width(), 1920);
        EXPECT_EQ(picture->height(), 1080);
        // Same shape as the raster: the image fills it to the corners.
        for (const auto& [x, y] : {std::pair{960, 540}, {2, 2}, {1917, 1077}})
            EXPECT_TRUE(isDrawnRed(pixelAt(*picture, x, y))) << x << "," << y;
    }
}

// The smaller of the two scale factors decides the size, and what remains is split evenly into two
// bars. Each case checks the picture up to its very edge and the bars from the next pixel on.
TEST(StillImageRenderer, OtherShapesAreCentredOnBlack) {
    struct Case {
        const char* name;
        int width, height;
        // The rectangle the image covers in 1920 × 1080.
        int left, top, right, bottom;
    };
    // For 4000 × 1000 the factors are 0.48 and 1.08; 0.48 gives 1920 × 480, with (1080 - 480) / 2
    // = 300 rows above. For 400 × 300 they are 4.8 and 3.6; 3.6 gives 1440 × 1080, with 240
    // columns on the left. Right and bottom are the first column and row past the image.
    const Case cases[] = {
        {"4000 x 1000: letterboxed to 1920 x 480", 4000, 1000, 0, 300, 1920, 780},
        {"400 x 300: pillarboxed to 1440 x 1080", 400, 300, 240, 0, 1680, 1080},
        {"1 x 1: a centred square", 1, 1, 420, 0, 1500, 1080},
        {"3840 x 2160: shrunk to fill", 3840, 2160, 0, 0, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = solidImage("shape.png", "red", c.width, c.height);
        ASSERT_FALSE(path.empty());
        std::string error;
        const RetainedPixelBuffer picture = renderImageBGRA(path, 1920, 1080, &error);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(isDrawnRed(pixelAt(*picture, (c.left + c.right) / 2, (c.top + c.bottom) / 2)));
        // Since right and bottom are exclusive, the last pixel inside is one less on each axis.
        for (const auto& [x, y] : {std::pair{c.left, c.top}, {c.right - 1, c.bottom - 1}})
            EXPECT_TRUE(isDrawnRed(pixelAt(*picture, x, y))) << "inside corner " << x << "," << y;
        // Row top - 1 is the last of the upper bar and row bottom the first of the lower one, so
        // an image placed one row off fails here. Cases that fill the raster have top and left 0
        // and skip both blocks.
        if (c.top > 0) {
            EXPECT_TRUE(isOpaqueBlack(pixelAt(*picture, 960, c.top - 1)));
            EXPECT_TRUE(isOpaqueBlack(pixelAt(*picture, 960, c.bottom)));
            EXPECT_TRUE(isOpaqueBlack(pixelAt(*picture, 5, 5)));
        }
        if (c.left > 0) {
            EXPECT_TRUE(isOpaqueBlack(pixelAt(*picture, c.left - 1, 540)));
            EXPECT_TRUE(isOpaqueBlack(pixelAt(*picture, c.right, 540)));
            EXPECT_TRUE(isOpaqueBlack(pixelAt(*picture, 1915, 1075)));
        }
    }
}

// Both images are 16:9 and fill 640 × 360, so any black comes from blending and not from bars.
TEST(StillImageRenderer, TransparencyShowsTheBlackBeneath) {
    const std::string clear = solidImage("clear.png", "red@0.0", 64, 36, {}, true);
    const std::string half = solidImage("half.png", "red@0.5", 64, 36, {}, true);
    ASSERT_FALSE(clear.empty());
    ASSERT_FALSE(half.empty());
    EXPECT_TRUE(allOpaqueBlack(*renderImageBGRA(clear, 640, 360)));
    const Bgra blended = pixelAt(*renderImageBGRA(half, 640, 360), 320, 180);
    // Half of 255 over black is 127.5; the tolerance of 3 covers rounding of the 8-bit alpha and
    // of the scaling. The result is opaque because the black beneath is.
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_EQ(blended.g, 0);
    EXPECT_EQ(blended.a, 255);
}

// A 64 × 32 image, as stored: red top left, green top right, blue bottom left, yellow
// bottom right.
std::string quadrantImage(const std::string& name) {
    // Two rows of 64 × 16 are stacked to 64 × 32. Four different colours give each of the eight
    // orientations its own arrangement, and the 2:1 shape makes a quarter turn show in the size
    // too. The green is ffmpeg's "lime", at full strength; its "green" is only half as bright and
    // would miss the limit in colourName.
    const std::string quadrants =
        "color=red:s=32x16[tl];color=lime:s=32x16[tr];color=blue:s=32x16[bl];"
        "color=yellow:s=32x16[br];[tl][tr]hstack[top];[bl][br]hstack[bottom];"
        "[top][bottom]vstack";
    return test::testMediaPath({name, {"-f", "lavfi", "-i", quadrants, "-frames:v", "1"}});
}

// The braces build a string of exactly two characters, so a zero byte is kept: 0x0112 becomes 01
// 12, and 8 becomes 00 08.
std::string bigEndian16(unsigned value) { return {char(value >> 8), char(value & 0xFF)}; }
std::string bigEndian32(unsigned value) { return bigEndian16(value >> 16) + bigEndian16(value & 0xFFFF); }
// RIFF, the container of WebP, stores its sizes lowest byte first, unlike the JPEG segment and the
// TIFF block built here.
std::string littleEndian32(unsigned value) {
    return {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF), char(value >> 24)};
}

// A big-endian TIFF block whose one directory holds only the Orientation tag (a SHORT).
std::string exifOrientationTiff(unsigned orientation) {
    // The directory offset of 8 is the length of what precedes it: 2 + 2 + 4 bytes. The value
    // field is four bytes wide and a SHORT sits in its first two, hence the two zero bytes after
    // the orientation. The closing zero says that no further directory follows. The block is 26
    // bytes long.
    return std::string("MM") + bigEndian16(42) + bigEndian32(8) + bigEndian16(1) + bigEndian16(0x0112) +
           bigEndian16(3) + bigEndian32(1) + bigEndian16(orientation) + bigEndian16(0) + bigEndian32(0);
}

// The JPEG with an EXIF APP1 segment right after its start-of-image marker.
std::string jpegWithExif(const std::string& jpeg, const std::string& tiff) {
    // The explicit length of 6 keeps both zero bytes; built from the bare literal, the string
    // would end at the first of them.
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 bytes of payload
    // give 34. The rest of the file follows unchanged from its third byte.
    return jpeg.substr(0, 2) + "\xFF\xE1" + bigEndian16(unsigned(payload.size()) + 2) + payload + jpeg.substr(2);
}

// The simple lossy WebP of a 64 × 32 image rewritten in the extended layout: a VP8X
// header announcing EXIF, the image chunk, then the EXIF chunk.
std::string webpWithExif(const std::string& webp, const std::string& tiff) {
    // The 10 is the payload that follows: four bytes of flags and three for each side. The sides
    // are fixed at 0x3F = 63 and 0x1F = 31, so this header fits only an image of 64 × 32. Explicit
    // lengths keep the zero bytes here as well.
    const std::string header = std::string("VP8X") + littleEndian32(10) + std::string("\x08\0\0\0", 4) +
                               std::string("\x3F\0\0\x1F\0\0", 6);  // canvas 64 × 32, each side less one
    // The size is that of the TIFF block alone; a padding byte is not counted in it.
    std::string exif = "EXIF" + littleEndian32(unsigned(tiff.size())) + tiff;
    // RIFF chunks have an even length on disk. The 26-byte block needs no padding, but a block of
    // odd length would.
    if (tiff.size() % 2 != 0) exif += '\0';
    // Twelve bytes are dropped from the old file, its "RIFF", size and "WEBP", which leaves the
    // image chunk with its own header intact.
    const std::string body = "WEBP" + header + webp.substr(12) + exif;
    // The RIFF size covers everything after itself, from "WEBP" on, so it leaves out the first
    // eight bytes.
    return "RIFF" + littleEndian32(unsigned(body.size())) + body;
}

// A channel between 90 and 160 counts as neither high nor low, so a pixel blended across two
// quarters comes out as "other" and not as one of them. Black has no leeway, as the bars are never
// compressed.
std::string colourName(const Bgra& p) {
    const bool r = p.r > 160, g = p.g > 160, b = p.b > 160;
    const bool lowR = p.r < 90, lowG = p.g < 90, lowB = p.b < 90;
    if (r && lowG && lowB) return "red";
    if (lowR && g && lowB) return "green";
    if (lowR && lowG && b) return "blue";
    if (r && g && lowB) return "yellow";
    if (isOpaqueBlack(p)) return "black";
    return "other";
}

TEST(StillImageRenderer, PhotosStandUprightAsTheirExifOrientationSays) {
    const std::string jpeg = test::fileBytes(quadrantImage("quadrants.jpg"));
    const std::string webp = test::fileBytes(quadrantImage("quadrants.webp"));
    ASSERT_FALSE(jpeg.empty());
    // webpWithExif cuts the file at byte 12 and expects the plain image chunk there. A file
    // already in the extended layout would end up with two headers.
    ASSERT_EQ(webp.substr(8, 8), "WEBPVP8 ") << "expected ffmpeg's simple lossy WebP";
    // Means that no EXIF is written at all, as against 0, which is written to the file and has to
    // be ignored.
    constexpr int kNoExif = -1;
    struct Case {
        const char* name;
        int orientation;
        bool webp;
        // The colours shown in the top-left, top-right, bottom-left and bottom-right quarters.
        const char* corners[4];
    };
    // In case 6, a quarter turn clockwise, the stored bottom left (blue) moves to the top left,
    // the top left (red) to the top right, the top right (green) to the bottom right and the
    // bottom right (yellow) to the bottom left.
    const Case cases[] = {
        {"no EXIF", kNoExif, false, {"red", "green", "blue", "yellow"}},
        {"1: as stored", 1, false, {"red", "green", "blue", "yellow"}},
        {"2: mirrored left to right", 2, false, {"green", "red", "yellow", "blue"}},
        {"3: half turn", 3, false, {"yellow", "blue", "green", "red"}},
        {"4: mirrored top to bottom", 4, false, {"blue", "yellow", "red", "green"}},
        {"5: mirrored along the leading diagonal", 5, false, {"red", "blue", "green", "yellow"}},
        {"6: quarter turn clockwise", 6, false, {"blue", "red", "yellow", "green"}},
        {"7: mirrored along the other diagonal", 7, false, {"yellow", "green", "blue", "red"}},
        {"8: quarter turn anticlockwise", 8, false, {"green", "yellow", "red", "blue"}},
        {"0: not an orientation", 0, false, {"red", "green", "blue", "yellow"}},
        {"9: not an orientation", 9, false, {"red", "green", "blue", "yellow"}},
        {"WebP, 6: quarter turn clockwise", 6, true, {"blue", "red", "yellow", "green"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built in the case without EXIF too, where the file is written from the plain JPEG and
        // the block goes unused.
        const std::string tiff = exifOrientationTiff(unsigned(c.orientation));
        const std::string path = c.orientation == kNoExif ? test::writeScratchFile("plain.jpg", jpeg)
                                 : c.webp ? test::writeScratchFile("oriented.webp", webpWithExif(webp, tiff))
                                          : test::writeScratchFile("oriented.jpg", jpegWithExif(jpeg, tiff));
        // Orientations 5 to 8 swap width and height. The values 0, 9 and kNoExif fall outside and
        // keep the stored shape.
        const bool onItsSide = c.orientation >= 5 && c.orientation <= 8;
        const RenderedStill still = renderStill(path, 320, 180);
        EXPECT_EQ(still.shownWidth, onItsSide ? 32 : 64);
        EXPECT_EQ(still.shownHeight, onItsSide ? 64 : 32);

        // In 320 × 180 a 64 × 32 picture fills 320 × 160 letterboxed; one on its side,
        // 32 × 64, fills 90 × 180 pillarboxed.
        const int left = onItsSide ? 115 : 0, top = onItsSide ? 0 : 10;
        // On its side the picture scales by 180 / 64 = 2.8125 to 90 columns, so it runs from (320
        // - 90) / 2 = 115 to 205. Upright it scales by 5, with bars of 10 rows.
        const int right = onItsSide ? 205 : 320, bottom = onItsSide ? 180 : 170;
        const RetainedPixelBuffer& picture = still.picture;
        ASSERT_TRUE(picture);
        EXPECT_TRUE(still.error.empty()) << still.error;
        // The middle of each quarter, well away from the blended seams: upright at x 80 and 240, y
        // 50 and 130; on its side at x 137 and 183, y 45 and 135.
        const int quarterX[2] = {left + (right - left) / 4, right - (right - left) / 4};
        const int quarterY[2] = {top + (bottom - top) / 4, bottom - (bottom - top) / 4};
        for (int corner = 0; corner < 4; ++corner) {
            // Runs through the corners in the order of Case::corners: the remainder picks left or
            // right, the quotient top or bottom.
            const int x = quarterX[corner % 2], y = quarterY[corner / 2];
            EXPECT_EQ(colourName(pixelAt(*picture, x, y)), c.corners[corner]) << "at " << x << "," << y;
        }
        if (onItsSide) {
            EXPECT_EQ(colourName(pixelAt(*picture, left - 2, 90)), "black");
            EXPECT_EQ(colourName(pixelAt(*picture, right + 1, 90)), "black");
        } else {
            EXPECT_EQ(colourName(pixelAt(*picture, 160, top - 2)), "black");
            EXPECT_EQ(colourName(pixelAt(*picture, 160, bottom + 1)), "black");
        }
    }
}

TEST(StillImageRenderer, NoImageIsPlainBlackAtTheDefaultRaster) {
    std::string error = "left over";
    // An empty path counts as no image asked for and not as a failure, so the old text must be
    // gone. Sizes of 0 and -1 both fall back to 1920 × 1080.
    const RetainedPixelBuffer picture = renderImageBGRA("", 0, -1, &error);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1920);
    EXPECT_EQ(picture->height(), 1080);
    EXPECT_TRUE(allOpaqueBlack(*picture));
    EXPECT_TRUE(error.empty());
}

TEST(StillImageRenderer, AFileThatIsNoPictureGivesBlackAndSaysWhy) {
    const std::string png = solidImage("whole.png", "red", 320, 180);
    ASSERT_FALSE(png.empty());
    const std::string pngBytes = test::fileBytes(png);
    ASSERT_FALSE(pngBytes.empty());
    struct Case {
        const char* name;
        std::string path;
        const char* saying;
    };
    // A missing and an empty file have wording of their own; for the rest it is enough that the
    // message names the file. The PNG cut at 60 bytes still has its whole header, which ends at
    // byte 33, but not its pixels.
    const Case cases[] = {
        {"missing", test::scratchFolder() + "/gone.jpg", "was not found"},
        {"empty", test::writeScratchFile("empty.png", ""), "is empty"},
        {"text renamed .png", test::writeScratchFile("notes.png", "Running order\n1. Opener\n2. Titles\n"),
         "notes.png"},
        {"truncated png", test::writeScratchFile("cut.png", pngBytes.substr(0, 60)), "cut.png"},
        {"unreadable .heic", test::writeScratchFile("photo.heic", std::string(2048, '\x5A')), "photo.heic"},
        {"unreadable .heif", test::writeScratchFile("photo.heif", "ftypheic but nothing more"), "photo.heif"},
        {"unreadable .psd", test::writeScratchFile("layers.psd", "8BPS" + std::string(20, '\0')), "layers.psd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const RetainedPixelBuffer picture = renderImageBGRA(c.path, 1280, 720, &error);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 1280);
        EXPECT_TRUE(allOpaqueBlack(*picture));
        EXPECT_NE(error.find(c.saying), std::string::npos) << error;
        // Without a place for the text it is still black, never a crash.
        EXPECT_TRUE(allOpaqueBlack(*renderImageBGRA(c.path, 64, 36)));
    }
}

// The most this process has held in memory so far, in megabytes.
long peakResidentMegabytes() {
    // Linux gives ru_maxrss in kilobytes. The peak never falls during the life of the process, so
    // the tests compare two readings, and only growth beyond the earlier peak shows.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Decoding 16000 × 16000 would take 256 MB at the least; the refusal reads the header only.
TEST(StillImageRenderer, AnImageAboveThePixelLimitIsRefusedFromItsHeader) {
    const std::string huge = test::testMediaPath(test::media::pngAbovePixelLimit());
    ASSERT_FALSE(huge.empty());
    // Read once the file exists, so that making it is not counted. The second reading comes after
    // both the still and the thumbnail, so one limit covers the two of them.
    const long peakBefore = peakResidentMegabytes();
    const RenderedStill still = renderStill(huge, 1920, 1080);
    std::string thumbnailError;
    EXPECT_FALSE(grabFrameBGRA(huge, 0, 400, 224, thumbnailError)) << "no thumbnail either";
    EXPECT_LT(peakResidentMegabytes() - peakBefore, 64) << "nothing near the image's size was allocated";

    // The message names the file without its folder. 16000 × 16000 is 256 million pixels, above
    // the limit of 200 million.
    const std::string name = std::filesystem::path(huge).filename();
    EXPECT_NE(
        still.error.find("\u201c" + name +
                         "\u201d is too large: 16000 \u00d7 16000 pixels, the limit is 200 megapixels. Scale it down"),
        std::string::npos)
        << still.error;
    // Both ways into the file must refuse it in the same words.
    EXPECT_EQ(thumbnailError, still.error);
    // A width of 0 tells that no image is shown, although the black picture itself has the full
    // raster size.
    EXPECT_EQ(still.shownWidth, 0);
    ASSERT_TRUE(still.picture);
    EXPECT_TRUE(allOpaqueBlack(*still.picture));
}

// At the limit, 20000 × 10000: a full decode would take 300 MB; the JPEG decoder shrinks it
// by eight while decoding, still more pixels than the output shows.
TEST(StillImageRenderer, AnImageAtThePixelLimitIsShrunkWhileDecoding) {
    // 20000 × 10000 is exactly 200 million pixels, so this also pins the limit as inclusive.
    const std::string large = test::testMediaPath(test::media::jpegAtPixelLimit());
    ASSERT_FALSE(large.empty());
    const long peakBefore = peakResidentMegabytes();
    const RenderedStill still = renderStill(large, 1920, 1080);
    std::string thumbnailError;
    const RetainedPixelBuffer thumbnail = grabFrameBGRA(large, 0, 400, 224, thumbnailError);
    // Shrunk by eight the image is 2500 × 1250, about 12.5 MB at four bytes a pixel, and the
    // raster takes about 8.3 MB more. That stays well under 100 MB, while a full decode does not.
    EXPECT_LT(peakResidentMegabytes() - peakBefore, 100) << "never decoded at full size";

    EXPECT_TRUE(still.error.empty()) << still.error;
    // The size reported is the file's own, not the 2500 × 1250 that was decoded.
    EXPECT_EQ(still.shownWidth, 20000);
    EXPECT_EQ(still.shownHeight, 10000);
    ASSERT_TRUE(still.picture);
    // 2 : 1 in 1920 × 1080: letterboxed to 1920 × 960.
    EXPECT_TRUE(isDrawnRed(pixelAt(*still.picture, 960, 540)));
    // The bars are (1080 - 960) / 2 = 60 rows high, so the image covers rows 60 to 1019. The black
    // checks below keep one row away from that edge.
    EXPECT_TRUE(isDrawnRed(pixelAt(*still.picture, 0, 60)));
    EXPECT_TRUE(isDrawnRed(pixelAt(*still.picture, 1919, 1019)));
    EXPECT_TRUE(isOpaqueBlack(pixelAt(*still.picture, 960, 58)));
    EXPECT_TRUE(isOpaqueBlack(pixelAt(*still.picture, 960, 1021)));
    ASSERT_TRUE(thumbnail) << thumbnailError;
    // A thumbnail is fitted into the 400 × 224 asked for and returned without bars, unlike
    // renderStill, which fills the whole raster.
    EXPECT_EQ(thumbnail->width(), 400);
    EXPECT_EQ(thumbnail->height(), 200);
    EXPECT_TRUE(isDrawnRed(pixelAt(*thumbnail, 200, 100)));
}

}  // namespace
}  // namespace orvelo::engine
