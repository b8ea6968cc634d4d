/*
 * Checks the fade of a v210 picture towards black at single levels, without a player. Flat
 * pictures of known Y, Cb and Cr go in, and the results are compared word by word or by mean luma,
 * so the expected codes can be worked out by hand. Levels at or beyond either end are covered
 * along with the steps between, and the source must come through unchanged. One fader is also
 * reused across picture sizes and after a release.
 */
#include "engine/picture/FadeToBlack.h"

#include <gtest/gtest.h>

#include "TransitionTestPictures.h"
#include "engine/base/FourCC.h"

namespace orvelo::engine {
namespace {

using test::flatV210Picture;
using test::unpackV210Word;
using test::v210MeanLuma;
using test::v210WidthWordCount;
using test::v210WordAt;

// Legal black: Y 64, Cb and Cr 512.
void expectLegalBlack(const PixelBuffer& picture) {
    for (int32_t line = 0; line < picture.height(); ++line)
        for (size_t word = 0; word < v210WidthWordCount(picture); ++word)
            ASSERT_EQ(v210WordAt(picture, line, word), word % 2 == 0 ? 0x20010200u : 0x04080040u)
                << line << ":" << word;
}

// All three components are far from black, and the 4:3 pixel aspect makes it visible whether
// attachments were carried over.
RetainedPixelBuffer brightPicture(int32_t width, int32_t height) {
    RetainedPixelBuffer picture = flatV210Picture(width, height, 900, 300, 700);
    picture->setAttachments({YCbCrMatrix::ItuR709, 4, 3, {}});
    return picture;
}

TEST(FadeToBlack, FullLevelHandsBackThePictureItself) {
    FadeToBlack fade;
    RetainedPixelBuffer picture = brightPicture(100, 4);
    // On a scale of 256 steps 0.9995 is 255.87, which rounds to full, and 2.0 lies above the
    // range. Both must act like 1.0.
    for (float level : {1.0f, 0.9995f, 2.0f}) {
        SCOPED_TRACE(level);
        const RetainedPixelBuffer faded = fade.fadeV210TowardBlack(*picture, level);
        EXPECT_EQ(faded.get(), picture.get());
    }
    EXPECT_EQ(v210MeanLuma(*picture), 900);
}

TEST(FadeToBlack, ZeroLevelGivesExactLegalBlackWithThePicturesAttachments) {
    FadeToBlack fade;
    RetainedPixelBuffer picture = brightPicture(100, 4);
    // A level below the range must act like 0.
    for (float level : {0.0f, -0.5f}) {
        SCOPED_TRACE(level);
        const RetainedPixelBuffer faded = fade.fadeV210TowardBlack(*picture, level);
        ASSERT_TRUE(faded);
        // Black has to be a separate buffer, since the source may not be overwritten.
        EXPECT_NE(faded.get(), picture.get());
        expectLegalBlack(*faded);
        EXPECT_EQ(faded->attachments().yCbCrMatrix, YCbCrMatrix::ItuR709);
        EXPECT_EQ(faded->attachments().pixelAspectHorizontal, 4);
    }
    // The source is left as it was.
    EXPECT_EQ(v210MeanLuma(*picture), 900);
}

TEST(FadeToBlack, LumaAndChromaApproachBlackSteadilyAsTheLevelFalls) {
    FadeToBlack fade;
    RetainedPixelBuffer picture = brightPicture(60, 4);
    double previousLuma = 900;
    // Cb starts 212 codes below its neutral 512.
    uint32_t previousCbDistance = 512 - 300;
    for (float level : {0.99f, 0.9f, 0.75f, 0.5f, 0.25f, 0.1f, 0.01f}) {
        SCOPED_TRACE(level);
        const RetainedPixelBuffer faded = fade.fadeV210TowardBlack(*picture, level);
        ASSERT_TRUE(faded);
        const double luma = v210MeanLuma(*faded);
        // The first sample of word 0 is Cb. The subtraction is unsigned, so a Cb that overshot 512
        // would wrap to a huge distance and fail the comparison below.
        const uint32_t cbDistance = 512 - unpackV210Word(v210WordAt(*faded, 0, 0)).first;
        EXPECT_LT(luma, previousLuma);
        // Even at 0.01 about 8 of the 836 codes between 900 and 64 remain, so luma must still be
        // above black.
        EXPECT_GT(luma, 64);
        EXPECT_LE(cbDistance, previousCbDistance);
        previousLuma = luma;
        previousCbDistance = cbDistance;
    }
    // Half way between Y 900 and 64: (64 × 128 + 900 × 128 + 128) >> 8.
    EXPECT_EQ(v210MeanLuma(*fade.fadeV210TowardBlack(*picture, 0.5f)), 482);
}

TEST(FadeToBlack, FollowsSizeChangesAndStartsAgainAfterRelease) {
    FadeToBlack fade;
    // The same fader goes from small to large and back, so anything it keeps for one size must not
    // leak into the next. Neither width is a multiple of the six pixels in a v210 group, which
    // tests the end of each line.
    const int32_t sizes[][2] = {{100, 4}, {1921, 3}, {100, 4}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        RetainedPixelBuffer picture = brightPicture(size[0], size[1]);
        const RetainedPixelBuffer faded = fade.fadeV210TowardBlack(*picture, 0);
        ASSERT_TRUE(faded);
        EXPECT_EQ(faded->width(), size[0]);
        EXPECT_EQ(faded->height(), size[1]);
        expectLegalBlack(*faded);
    }
    // Release leaves the object usable: the next fade must work as on a new one.
    fade.release();
    RetainedPixelBuffer picture = brightPicture(30, 2);
    const RetainedPixelBuffer faded = fade.fadeV210TowardBlack(*picture, 0);
    ASSERT_TRUE(faded);
    expectLegalBlack(*faded);
}

TEST(FadeToBlack, LeavesOtherFormatsToTheCaller) {
    FadeToBlack fade;
    RetainedPixelBuffer bgra = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 64, 4));
    // An empty result tells the caller that nothing was faded. The level of one half keeps this
    // apart from the full and zero cases.
    EXPECT_FALSE(fade.fadeV210TowardBlack(*bgra, 0.5f));
}

}  // namespace
}  // namespace orvelo::engine
