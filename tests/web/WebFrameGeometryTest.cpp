/*
 * Checks where a page image lands in a raster, whether black bars surround it and whether it is
 * smoothed. Each test passes a table to one helper that compares all three. An image within two
 * pixels of the raster in both directions is stretched over it; others are fitted inside with
 * their shape kept. Smoothing is expected just where the drawn size differs from the image's, and
 * an empty or negative size gives no placement.
 */
#include "web/WebFrameGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvelo {
namespace {

using WebFrameGeometry::Interpolation;
using WebFrameGeometry::Placement;

struct PlacementCase {
    const char* shows;
    QSize image;
    QSize raster;
    std::optional<Placement> expected;
};

void expectPlacements(const std::vector<PlacementCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        const auto got = WebFrameGeometry::placement(c.image, c.raster);
        // Stops on a mismatch, so past this line both sides have a value or neither has, and
        // reading them is valid. The remaining cases of the table are then not run.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->drawn, c.expected->drawn);
        EXPECT_EQ(got->blackBars, c.expected->blackBars);
        EXPECT_EQ(got->interpolation, c.expected->interpolation);
    }
}

const QSize kHd(1920, 1080);

TEST(WebFrameGeometry, ImagesWithinTwoPixelsFillTheRaster) {
    expectPlacements({
        {"the raster's own size is copied one to one", kHd, kHd,
         Placement{{0, 0, 1920, 1080}, false, Interpolation::None}},
        {"narrower by two and taller by one is stretched",
         {1918, 1081},
         kHd,
         Placement{{0, 0, 1920, 1080}, false, Interpolation::Medium}},
        {"two wider and two shorter is stretched",
         {1922, 1078},
         kHd,
         Placement{{0, 0, 1920, 1080}, false, Interpolation::Medium}},
        {"a small raster's tolerance is the same two pixels",
         {719, 577},
         {720, 576},
         Placement{{0, 0, 720, 576}, false, Interpolation::Medium}},
    });
}

// The smaller of the two ratios sets the scale. For 1280 x 1024 they are 1.5 and about 1.055, so
// the height fills 1080, the width becomes 1350 and the 570 columns left over are split into 285
// on each side.
TEST(WebFrameGeometry, OtherImagesAreFittedInsideWithBlackBars) {
    // Sizes are rounded to whole pixels: 1080 x 1920 scales to 607.5 columns, drawn as 608. The
    // strip's height of about 0.02 rounds to 0, which still counts as a placement, with bars.
    expectPlacements({
        {"a 5:4 image is drawn at full height with bars left and right",
         {1280, 1024},
         kHd,
         Placement{{285, 0, 1350, 1080}, true, Interpolation::Medium}},
        {"a wide image keeps its width with bars above and below",
         {1920, 800},
         kHd,
         Placement{{0, 140, 1920, 800}, true, Interpolation::None}},
        {"three pixels narrower is past the tolerance",
         {1917, 1080},
         kHd,
         Placement{{2, 0, 1917, 1080}, true, Interpolation::None}},
        {"three pixels shorter is past the tolerance",
         {1920, 1077},
         kHd,
         Placement{{0, 1, 1920, 1077}, true, Interpolation::None}},
        {"a larger image of another shape is scaled down",
         {3840, 1600},
         kHd,
         Placement{{0, 140, 1920, 800}, true, Interpolation::Medium}},
        {"a half-size image of the same shape covers the raster without bars",
         {960, 540},
         kHd,
         Placement{{0, 0, 1920, 1080}, false, Interpolation::Medium}},
        {"a 4K page into an HD raster covers it",
         {3840, 2160},
         kHd,
         Placement{{0, 0, 1920, 1080}, false, Interpolation::Medium}},
        {"a tall image into a wide raster",
         {1080, 1920},
         kHd,
         Placement{{656, 0, 608, 1080}, true, Interpolation::Medium}},
        {"a one-pixel strip shrinks to no height at all",
         {100000, 1},
         kHd,
         Placement{{0, 540, 1920, 0}, true, Interpolation::Medium}},
    });
}

TEST(WebFrameGeometry, AnOddLeftoverPutsTheExtraRowBelowAndTheExtraColumnRight) {
    // 1920 x 1075 leaves 5 rows: 3 below (2.5 rounded away from zero, from the bottom edge),
    // 2 above. 1915 x 1080 leaves 5 columns: 3 left, 2 right.
    expectPlacements({
        {"rows", {1920, 1075}, kHd, Placement{{0, 2, 1920, 1075}, true, Interpolation::None}},
        {"columns", {1915, 1080}, kHd, Placement{{3, 0, 1915, 1080}, true, Interpolation::None}},
    });
}

// One bad dimension is enough to give no placement, unlike the strip above, whose own size is
// valid and only its drawn height is zero.
TEST(WebFrameGeometry, NothingIsDrawnForAnEmptyImageOrRaster) {
    expectPlacements({
        {"no raster", kHd, {0, 0}, std::nullopt},
        {"a raster without height", kHd, {1920, 0}, std::nullopt},
        {"a negative raster", kHd, {-1920, 1080}, std::nullopt},
        {"an image without width", {0, 1080}, kHd, std::nullopt},
        {"a negative image", {1920, -1}, kHd, std::nullopt},
    });
}

}  // namespace
}  // namespace orvelo
