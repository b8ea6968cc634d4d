// Stills drawn at the output raster: every image kind this machine's ffmpeg writes,
// letterboxing and pillarboxing on black, transparency, and files that are no picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestMedia.h"
#include "engine/FourCC.h"
#include "engine/StillImageRenderer.h"

namespace orvelo::engine {
namespace {

struct Bgra {
    int b = 0, g = 0, r = 0, a = 0;
};

Bgra pixelAt(const PixelBuffer& picture, int32_t x, int32_t y) {
    const uint8_t* pixel = picture.row(y) + 4 * x;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool isOpaqueBlack(const Bgra& p) { return p.b == 0 && p.g == 0 && p.r == 0 && p.a == 255; }
bool isRed(const Bgra& p) { return p.r > 200 && p.g < 70 && p.b < 70 && p.a == 255; }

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
    const std::string source = "color=c=" + colour + ":s=64x64" + (alpha ? ",format=rgba" : "") +
                               ",scale=" + std::to_string(width) + ":" + std::to_string(height) +
                               ":flags=neighbor,setsar=1";
    test::MediaRecipe recipe{name, {"-f", "lavfi", "-i", source, "-frames:v", "1"}};
    recipe.arguments.insert(recipe.arguments.end(), encoding.begin(), encoding.end());
    return test::testMediaPath(recipe);
}

TEST(StillImageRenderer, EveryStillKindFfmpegWritesIsDrawn) {
    struct Case {
        const char* extension;
        std::vector<std::string> encoding;
    };
    const Case cases[] = {
        {"jpg", {}}, {"jpeg", {}}, {"png", {}},
        {"tif", {}}, {"tiff", {}}, {"bmp", {}},
        {"gif", {}}, {"webp", {}}, {"jp2", {"-c:v", "jpeg2000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string path = solidImage(std::string("red.") + c.extension, "red", 320, 180, c.encoding);
        ASSERT_FALSE(path.empty());
        std::string error = "left over";
        const RetainedPixelBuffer picture = renderImageBGRA(path, 1920, 1080, &error);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(picture->pixelFormat(), kPixelFormatBGRA);
        EXPECT_EQ(picture->width(), 1920);
        EXPECT_EQ(picture->height(), 1080);
        // Same shape as the raster: the image fills it to the corners.
        for (const auto& [x, y] : {std::pair{960, 540}, {2, 2}, {1917, 1077}})
            EXPECT_TRUE(isRed(pixelAt(*picture, x, y))) << x << "," << y;
    }
}

TEST(StillImageRenderer, OtherShapesAreCentredOnBlack) {
    struct Case {
        const char* name;
        int width, height;
        // The rectangle the image covers in 1920 × 1080.
        int left, top, right, bottom;
    };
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
        EXPECT_TRUE(isRed(pixelAt(*picture, (c.left + c.right) / 2, (c.top + c.bottom) / 2)));
        for (const auto& [x, y] : {std::pair{c.left, c.top}, {c.right - 1, c.bottom - 1}})
            EXPECT_TRUE(isRed(pixelAt(*picture, x, y))) << "inside corner " << x << "," << y;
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

TEST(StillImageRenderer, TransparencyShowsTheBlackBeneath) {
    const std::string clear = solidImage("clear.png", "red@0.0", 64, 36, {}, true);
    const std::string half = solidImage("half.png", "red@0.5", 64, 36, {}, true);
    ASSERT_FALSE(clear.empty());
    ASSERT_FALSE(half.empty());
    EXPECT_TRUE(allOpaqueBlack(*renderImageBGRA(clear, 640, 360)));
    const Bgra blended = pixelAt(*renderImageBGRA(half, 640, 360), 320, 180);
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_EQ(blended.g, 0);
    EXPECT_EQ(blended.a, 255);
}

TEST(StillImageRenderer, NoImageIsPlainBlackAtTheDefaultRaster) {
    std::string error = "left over";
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
    std::string pngBytes;
    {
        FILE* file = std::fopen(png.c_str(), "rb");
        ASSERT_TRUE(file);
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) pngBytes.append(buffer, read);
        std::fclose(file);
    }
    struct Case {
        const char* name;
        std::string path;
        const char* saying;
    };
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

}  // namespace
}  // namespace orvelo::engine
