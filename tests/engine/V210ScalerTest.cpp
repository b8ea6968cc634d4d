// v210 pictures fitted into another raster: where the picture lands, the legal black
// around it, its colours and content, the untouched row padding, and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "TransitionTestPictures.h"
#include "engine/base/FourCC.h"
#include "engine/picture/V210Scaler.h"

namespace orvelo::engine {
namespace {

using test::V210Sample;

constexpr V210Sample kBlackSample{64, 512, 512};
// Each of the three 10-bit fields reads 682, which matches neither legal black nor the flat
// colours used here, so a sample left unwritten fails the checks.
constexpr uint32_t kPaddingMark = 0x2AAAAAAA;

// The smaller of the two side ratios sets the scale, and the spare space is split evenly. For
// 1280x720 into 720x576 the ratios are 0.5625 and 0.8, so the height is 405 and y is (576 - 405) /
// 2 = 85.5.
struct Fit {
    const char* name;
    int32_t sourceWidth, sourceHeight, outWidth, outHeight;
    // Where the picture should land, worked out by hand from the raster shapes.
    double x, y, width, height;
};

const Fit kFits[] = {
    {"same raster", 1920, 1080, 1920, 1080, 0, 0, 1920, 1080},
    {"720p up to 1080p", 1280, 720, 1920, 1080, 0, 0, 1920, 1080},
    {"1080p down to 720p", 1920, 1080, 1280, 720, 0, 0, 1280, 720},
    {"4:3 pillarboxed in 16:9", 1440, 1080, 1920, 1080, 240, 0, 1440, 1080},
    {"SD 4:3 up into 16:9", 640, 480, 1920, 1080, 240, 0, 1440, 1080},
    {"16:9 letterboxed in 4:3", 1920, 1080, 1440, 1080, 0, 135, 1440, 810},
    {"16:9 letterboxed in SD", 1280, 720, 720, 576, 0, 85.5, 720, 405},
    {"odd widths, letterboxed", 725, 405, 1001, 563, 0, 1.9, 1001, 559.2},
    {"odd widths, pillarboxed", 301, 300, 1001, 500, 249.3, 0, 501.7, 500},
};

// Bars and row padding both start from the mark, so a bar has to be painted and padding has to be
// left as it is.
RetainedPixelBuffer markedV210Picture(int32_t width, int32_t height) {
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
    test::fillV210Words(*picture, kPaddingMark);
    return picture;
}

// The largest difference among the three components. The casts matter because the codes are
// unsigned: 64 - 65 would wrap instead of giving -1.
int distance(const V210Sample& a, const V210Sample& b) {
    return std::max({std::abs(int(a.y) - int(b.y)), std::abs(int(a.cb) - int(b.cb)), std::abs(int(a.cr) - int(b.cr))});
}

// Inside the placement by more than `margin` pixels, outside it by more than `margin`,
// or near its edge (where scaling blends the picture with nothing in particular).
enum class Where { Inside, Outside, Edge };

// Judged at the pixel's centre. With y at 85.5 and a margin of 6, rows up to 78 are Outside, rows
// 79 to 91 are Edge and row 92 is the first Inside. When the picture fills the raster, its outer
// six rows and columns are Edge and nothing is Outside.
Where whereIs(const Fit& fit, int32_t line, int32_t column, double margin) {
    const double x = column + 0.5, y = line + 0.5;
    const bool inside =
        x > fit.x + margin && x < fit.x + fit.width - margin && y > fit.y + margin && y < fit.y + fit.height - margin;
    const bool outside =
        x < fit.x - margin || x > fit.x + fit.width + margin || y < fit.y - margin || y > fit.y + fit.height + margin;
    return inside ? Where::Inside : outside ? Where::Outside : Where::Edge;
}

// ASSERT returns from this helper only: the scan ends at the first changed word, and the calling
// test carries on.
void expectPaddingUntouched(const PixelBuffer& out) {
    for (int32_t line = 0; line < out.height(); ++line)
        for (size_t word = test::v210WidthWordCount(out); word < test::v210WordsPerRow(out); ++word)
            ASSERT_EQ(test::v210WordAt(out, line, word), kPaddingMark) << "padding word " << word << ", row " << line;
}

TEST(V210Scaler, FitsAFlatPictureCentredOnLegalBlackKeepingItsColour) {
    const V210Sample colours[] = {{502, 512, 512}, {250, 409, 960}};  // mid grey, BT.709 red
    // One scaler serves all the fits, so each pair of rasters also runs on whatever state the pair
    // before it left.
    V210Scaler scaler;
    for (const Fit& fit : kFits) {
        for (const V210Sample& colour : colours) {
            SCOPED_TRACE(testing::Message() << fit.name << ", Y " << colour.y << " Cb " << colour.cb);
            const RetainedPixelBuffer source =
                test::flatV210Picture(fit.sourceWidth, fit.sourceHeight, colour.y, colour.cb, colour.cr);
            PixelBufferAttachments attachments;
            attachments.yCbCrMatrix = YCbCrMatrix::ItuR601;
            // The pixel aspect has to be passed on as it is and must not move the picture: the
            // placement follows the raster shapes alone.
            attachments.pixelAspectHorizontal = 4;
            attachments.pixelAspectVertical = 3;
            source->setAttachments(attachments);
            RetainedPixelBuffer out = markedV210Picture(fit.outWidth, fit.outHeight);

            ASSERT_TRUE(scaler.scaleInto(*source, *out));
            EXPECT_EQ(out->attachments().yCbCrMatrix, YCbCrMatrix::ItuR601);
            EXPECT_EQ(out->attachments().pixelAspectHorizontal, 4);
            EXPECT_EQ(out->attachments().pixelAspectVertical, 3);
            // EXPECT does not stop the loops, so this count does, ending them after five bad
            // pixels instead of reporting a whole picture of them.
            int wrong = 0;
            for (int32_t line = 0; line < fit.outHeight && wrong < 5; ++line) {
                for (int32_t column = 0; column < fit.outWidth && wrong < 5; ++column) {
                    const V210Sample sample = test::v210SampleAt(*out, line, column);
                    // Within a six-pixel group of where the edges belong.
                    switch (whereIs(fit, line, column, 6)) {
                    case Where::Inside:
                        // Two codes of slack for the arithmetic of resampling, even though the
                        // colour is flat.
                        if (distance(sample, colour) > 2) ++wrong;
                        EXPECT_LE(distance(sample, colour), 2) << "picture at row " << line << ", column " << column;
                        break;
                    case Where::Outside:
                        // Bars get no slack: a tint from the picture or a leftover mark counts as
                        // wrong.
                        if (distance(sample, kBlackSample) != 0) ++wrong;
                        EXPECT_EQ(distance(sample, kBlackSample), 0) << "bar at row " << line << ", column " << column;
                        break;
                    case Where::Edge: break;
                    }
                }
            }
            expectPaddingUntouched(*out);
        }
    }
}

// Luma rises across the picture and Cb down it, so a misplaced or mirrored picture shows.
V210Sample rampAt(double line, double column, int32_t width, int32_t height) {
    // Y runs from 64 in the first column to 940 in the last, Cb from 64 in the first row to 960 in
    // the last. Positions may be fractional but should lie within the picture, as a negative
    // result would not survive the unsigned cast. Both sides must be longer than one pixel, or the
    // division is by zero.
    return {uint32_t(std::lround(64 + 876 * column / (width - 1))),
            uint32_t(std::lround(64 + 896 * line / (height - 1))), 700};
}

TEST(V210Scaler, PutsEveryPartOfThePictureWhereItBelongs) {
    V210Scaler scaler;
    for (const Fit& fit : kFits) {
        SCOPED_TRACE(fit.name);
        const RetainedPixelBuffer source = test::v210PictureOf(
            fit.sourceWidth, fit.sourceHeight,
            [&](int32_t line, int32_t column) { return rampAt(line, column, fit.sourceWidth, fit.sourceHeight); });
        RetainedPixelBuffer out = markedV210Picture(fit.outWidth, fit.outHeight);
        ASSERT_TRUE(scaler.scaleInto(*source, *out));

        const bool sameRaster = fit.sourceWidth == fit.outWidth && fit.sourceHeight == fit.outHeight;
        // One code for rounding; elsewhere the ramp's slope over the placement's rounding.
        const int tolerance = sameRaster ? 1 : 4;
        // One scale serves both axes because the picture keeps its shape. 16:9 letterboxed in 4:3
        // gives 810 / 1080 = 0.75.
        const double scale = fit.height / fit.sourceHeight;
        int wrong = 0;
        for (int32_t line = 0; line < fit.outHeight && wrong < 5; line += sameRaster ? 1 : 7) {
            for (int32_t column = 0; column < fit.outWidth && wrong < 5; ++column) {
                // Leaving out edges and bars also keeps the mapped position inside the source,
                // where the ramp is defined.
                if (whereIs(fit, line, column, 6) != Where::Inside) continue;
                // Pixel centres map to pixel centres; chroma belongs to the pair's first pixel.
                const double sourceLine = (line + 0.5 - fit.y) / scale - 0.5;
                // For 720p up to 1080p the scale is 1.5, so column 300 maps to 300.5 / 1.5 - 0.5 =
                // 199.83.
                const double sourceColumn = (column + 0.5 - fit.x) / scale - 0.5;
                const double pairColumn = (column / 2 * 2 + 0.5 - fit.x) / scale - 0.5;
                V210Sample expected = rampAt(sourceLine, sourceColumn, fit.sourceWidth, fit.sourceHeight);
                expected.cb = rampAt(sourceLine, pairColumn, fit.sourceWidth, fit.sourceHeight).cb;
                const V210Sample sample = test::v210SampleAt(*out, line, column);
                if (distance(sample, expected) > tolerance) ++wrong;
                EXPECT_LE(distance(sample, expected), tolerance)
                    << "row " << line << ", column " << column << ": Y " << sample.y << " for " << expected.y << ", Cb "
                    << sample.cb << " for " << expected.cb << ", Cr " << sample.cr;
            }
        }
    }
}

TEST(V210Scaler, FollowsEachNewPairOfRastersWithoutLeftoversOfTheLast) {
    V210Scaler scaler;
    // In a 900x600 raster this picture becomes 900x506.25 with bars about 47 rows high, while the
    // narrow one becomes 800x600 with bars 50 columns wide.
    const RetainedPixelBuffer wide = test::flatV210Picture(1280, 720, 940, 512, 512);
    const RetainedPixelBuffer narrow = test::flatV210Picture(640, 480, 940, 512, 512);
    // Pillarboxed after letterboxed into the same raster: the old bars must not stay.
    for (const PixelBuffer* source : {wide.get(), narrow.get(), wide.get()}) {
        SCOPED_TRACE(source->width());
        RetainedPixelBuffer out = markedV210Picture(900, 600);
        ASSERT_TRUE(scaler.scaleInto(*source, *out));
        const bool pillarboxed = source == narrow.get();
        // Column 10 falls in the left bar of the narrow picture and row 10 in the top bar of the
        // wide one, so these two probes swap values with the source. The centre is picture in both
        // cases.
        EXPECT_EQ(test::v210LumaAt(*out, 300, 10), pillarboxed ? 64u : 940u);
        EXPECT_EQ(test::v210LumaAt(*out, 10, 450), pillarboxed ? 940u : 64u);
        EXPECT_EQ(test::v210LumaAt(*out, 300, 450), 940u);
    }
}

TEST(V210Scaler, RefusesPicturesThatAreNotV210AndLeavesTheOutAlone) {
    V210Scaler scaler;
    const RetainedPixelBuffer v210 = test::flatV210Picture(64, 36, 940, 512, 512);
    const RetainedPixelBuffer bgra = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 64, 36));
    // A known fill in every byte, since this picture is the source of the first refusal and the
    // output of the second, where any write to it would show.
    std::memset(bgra->data(), 0x5A, bgra->dataSize());

    RetainedPixelBuffer out = markedV210Picture(128, 72);
    EXPECT_FALSE(scaler.scaleInto(*bgra, *out));
    for (int32_t line = 0; line < out->height(); ++line)
        for (size_t word = 0; word < test::v210WordsPerRow(*out); ++word)
            ASSERT_EQ(test::v210WordAt(*out, line, word), kPaddingMark);

    EXPECT_FALSE(scaler.scaleInto(*v210, *bgra));
    for (size_t byte = 0; byte < bgra->dataSize(); ++byte) ASSERT_EQ(bgra->data()[byte], 0x5A);

    // Still good for the next pair after a refusal.
    EXPECT_TRUE(scaler.scaleInto(*v210, *out));
    // 64x36 and 128x72 have the same shape, so there are no bars and the centre must show the
    // source's luma.
    EXPECT_EQ(test::v210LumaAt(*out, 36, 64), 940u);
}

TEST(V210Scaler, ScalesTheCleanApertureWithThePicture) {
    const RetainedPixelBuffer source = test::flatV210Picture(1280, 720, 502, 512, 512);
    PixelBufferAttachments attachments;
    // Width and height come first, then the two offsets. The scale is 1.5 on both axes, so 1248
    // becomes 1872, 702 becomes 1053, -4 becomes -6 and 2 becomes 3.
    attachments.cleanAperture = {1248, 702, -4, 2};
    source->setAttachments(attachments);
    RetainedPixelBuffer out = markedV210Picture(1920, 1080);
    V210Scaler scaler;
    ASSERT_TRUE(scaler.scaleInto(*source, *out));
    const CleanAperture& aperture = out->attachments().cleanAperture;
    EXPECT_DOUBLE_EQ(aperture.width, 1872);
    EXPECT_DOUBLE_EQ(aperture.height, 1053);
    EXPECT_DOUBLE_EQ(aperture.horizontalOffset, -6);
    EXPECT_DOUBLE_EQ(aperture.verticalOffset, 3);
}

}  // namespace
}  // namespace orvelo::engine
