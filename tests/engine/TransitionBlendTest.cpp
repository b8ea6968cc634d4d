/*
 * Checks the picture transitions on 10-bit v210 buffers by blending small made-up pictures and
 * reading the packed words back. Most cases use pictures whose words name their own origin, or
 * flat pictures whose blend can be worked out by hand, so a result is compared exactly. Each
 * output starts out filled with a word that no blend can write, which shows up places that were
 * skipped or wrongly touched. TransitionBlend::apply takes both pictures, the output and a mode,
 * progress, direction and packed colour; blendV210Buffers is the plain cross-fade with its own
 * rounding. The last test repeats the idea on decoded frames that carry a readable frame number.
 */
#include "engine/picture/TransitionBlend.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "FrameBand.h"
#include "TestMedia.h"
#include "TransitionTestPictures.h"
#include "engine/base/FourCC.h"
#include "engine/media/ClipReader.h"
#include "engine/media/MediaSource.h"
#include "engine/picture/V210WordBlend.h"

namespace orvelo::engine {
namespace {

using test::flatV210Picture;
using test::placeTaggedV210Picture;
using test::unpackV210Word;
using test::v210MeanLuma;
using test::v210WidthWordCount;
using test::v210WordAt;

// Each tag becomes the first component of every word in its picture, so the two values must differ
// and fit in 10 bits.
constexpr uint32_t kTagA = 1;
constexpr uint32_t kTagB = 2;
// A word no blend writes: bits 30 and 31 are never set in a result.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// The fill covers the row padding too. Its two top bits are set while packed words leave them
// clear, so a leftover word can't be mistaken for a blended one.
RetainedPixelBuffer emptyOutput(int32_t width, int32_t height) {
    RetainedPixelBuffer out = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
    test::fillV210Words(*out, kUntouched);
    return out;
}

// Every word of every row up to the width, compared with the word of `expected` at the same place.
void expectSameWidthWords(const PixelBuffer& actual, const PixelBuffer& expected) {
    // The padding is left out, since a blend need not write it. A failed ASSERT returns from this
    // helper only, and the calling test carries on with its next statement.
    for (int32_t line = 0; line < actual.height(); ++line)
        for (size_t word = 0; word < v210WidthWordCount(actual); ++word)
            ASSERT_EQ(v210WordAt(actual, line, word), v210WordAt(expected, line, word)) << line << ":" << word;
}

TEST(TransitionBlend, ProgressZeroShowsAAndOneShowsBInEveryModeAndDirection) {
    // The bare 7 and 9 stand beside the named constants so that the end points also hold for a
    // mode or direction outside the named set.
    const uint32_t modes[] = {kTransitionModeCrossFade, kTransitionModeSlide, kTransitionModeWipe, kTransitionModeDip,
                              7};
    const int32_t directions[] = {kTransitionFromLeft, kTransitionFromRight, kTransitionFromTop, kTransitionFromBottom,
                                  9};
    // 100 pixels need 17 groups, the last with four of its six pixels in use. Tagged words are not
    // real video levels, so equality here also demands that the ends are exact copies, with no
    // limiting to the legal range.
    const RetainedPixelBuffer a = placeTaggedV210Picture(100, 12, kTagA);
    const RetainedPixelBuffer b = placeTaggedV210Picture(100, 12, kTagB);
    const auto colour = TransitionBlend::packColorWords(0x3366CC);
    for (uint32_t mode : modes) {
        for (int32_t direction : directions) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " direction " + std::to_string(direction));
            RetainedPixelBuffer out = emptyOutput(100, 12);
            // One output serves all four calls. The picture changes from A to B and at last back
            // to A, so the final call has to overwrite what the earlier ones left.
            ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {mode, 0.0f, direction, colour}));
            expectSameWidthWords(*out, *a);
            ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {mode, 1.0f, direction, colour}));
            expectSameWidthWords(*out, *b);
            // Out of range is clamped to the ends.
            ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {mode, 1.5f, direction, colour}));
            expectSameWidthWords(*out, *b);
            ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {mode, -0.5f, direction, colour}));
            expectSameWidthWords(*out, *a);
        }
    }
}

TEST(TransitionBlend, SlidesAndWipesShowBInTheBandTheEdgeHasCrossed) {
    // Positions count six-pixel groups for left and right, rows for top and bottom. Out
    // shows B at [bandFirst, bandEnd), taken from B's place bandSource onwards; A elsewhere.
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t direction;
        float progress;
        int32_t width;
        int32_t height;
        int bandFirst;
        int bandEnd;
        int bandSource;
    };
    // A wipe uncovers B in place, so bandSource equals bandFirst. A slide moves B in with its far
    // side leading: from the left, 3 of 10 groups in, the band starts with B's group 10 - 3 = 7,
    // while from the right it starts with B's group 0. A never moves in either mode.
    const Case cases[] = {
        // 10 groups or rows at a quarter: 2.5 rounds away from zero to 3.
        {"slide from left", kTransitionModeSlide, kTransitionFromLeft, 0.25f, 60, 4, 0, 3, 7},
        {"slide from right", kTransitionModeSlide, kTransitionFromRight, 0.25f, 60, 4, 7, 10, 0},
        {"slide from top", kTransitionModeSlide, kTransitionFromTop, 0.25f, 12, 10, 0, 3, 7},
        {"slide from bottom", kTransitionModeSlide, kTransitionFromBottom, 0.25f, 12, 10, 7, 10, 0},
        {"slide, other direction from bottom", kTransitionModeSlide, 5, 0.25f, 12, 10, 7, 10, 0},
        {"wipe from left", kTransitionModeWipe, kTransitionFromLeft, 0.25f, 60, 4, 0, 3, 0},
        {"wipe from right", kTransitionModeWipe, kTransitionFromRight, 0.25f, 60, 4, 7, 10, 7},
        {"wipe from top", kTransitionModeWipe, kTransitionFromTop, 0.25f, 12, 10, 0, 3, 0},
        {"wipe from bottom", kTransitionModeWipe, kTransitionFromBottom, 0.25f, 12, 10, 7, 10, 7},
        // HD at half way: B's right half in the left 160 of 320 groups.
        {"HD slide from left", kTransitionModeSlide, kTransitionFromLeft, 0.5f, 1920, 2, 0, 160, 160},
        {"HD wipe from right", kTransitionModeWipe, kTransitionFromRight, 0.5f, 1920, 2, 160, 320, 160},
        // 100 pixels make 17 groups, the last one partly used; 17 × 0.4 = 6.8 → 7.
        {"odd width slide from right", kTransitionModeSlide, kTransitionFromRight, 0.4f, 100, 3, 10, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RetainedPixelBuffer a = placeTaggedV210Picture(c.width, c.height, kTagA);
        const RetainedPixelBuffer b = placeTaggedV210Picture(c.width, c.height, kTagB);
        RetainedPixelBuffer out = emptyOutput(c.width, c.height);
        // The colour words stay zero because neither a slide nor a wipe is expected to show any
        // colour.
        ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {c.mode, c.progress, c.direction, {}}));
        const bool horizontal = c.direction == kTransitionFromLeft || c.direction == kTransitionFromRight;
        for (int32_t line = 0; line < c.height; ++line) {
            for (size_t word = 0; word < v210WidthWordCount(*out); ++word) {
                // Four words hold six pixels, so the edge can only fall between groups, never
                // inside one.
                const int group = int(word / 4);
                const int position = horizontal ? group : line;
                const bool inBand = position >= c.bandFirst && position < c.bandEnd;
                // Inside the band the place is counted from the band's start and carried over to
                // B. For the slide from the left, word 5 is in group 1, and 1 - 0 + 7 gives B's
                // group 8. Outside the band A must show its own word for that very place.
                const int source = inBand ? position - c.bandFirst + c.bandSource : position;
                const auto [tag, fromGroup, fromLine] = unpackV210Word(v210WordAt(*out, line, word));
                ASSERT_EQ(tag, inBand ? kTagB : kTagA) << line << ":" << word;
                // Along the direction of travel the word must come from the computed place.
                ASSERT_EQ(int(horizontal ? fromGroup : fromLine), source) << line << ":" << word;
                // Across the direction of travel nothing may shift: a horizontal move keeps its
                // row, a vertical one keeps its group.
                ASSERT_EQ(int(horizontal ? fromLine : fromGroup), horizontal ? line : group) << line << ":" << word;
            }
        }
    }
}

TEST(TransitionBlend, DipPassesThroughThePlainColourAtMidWindow) {
    // The three components of A, B and the colour all differ, so swapped chroma or a wrong source
    // picture changes the result.
    const RetainedPixelBuffer a = flatV210Picture(30, 4, 800, 300, 700);
    const RetainedPixelBuffer b = flatV210Picture(30, 4, 200, 600, 400);
    const uint32_t colour = 0x3366CC;  // Y 402, Cb 711, Cr 405
    struct Case {
        uint32_t mode;
        float progress;
        uint32_t y, cb, cr;
    };
    const Case cases[] = {
        {kTransitionModeDip, 0.5f, 402, 711, 405},
        // Any mode past the known ones dips.
        {9, 0.5f, 402, 711, 405},
        // A quarter: half way from A to the colour, (800 × 128 + 402 × 128 + 128) >> 8.
        {kTransitionModeDip, 0.25f, 601, 506, 553},
        // Three quarters: half way from the colour to B.
        {kTransitionModeDip, 0.75f, 301, 656, 403},
    };
    // The window splits in two: A fades to the colour during the first half and the colour fades
    // to B during the second. Progress 0.25 is thus weight 128 of 256 in the first fade. For Cb
    // that makes (300 × 128 + 711 × 128 + 128) >> 8 = 506.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        RetainedPixelBuffer out = emptyOutput(30, 4);
        ASSERT_TRUE(TransitionBlend::apply(
            *a, *b, *out, {c.mode, c.progress, kTransitionFromLeft, TransitionBlend::packColorWords(colour)}));
        expectSameWidthWords(*out, *flatV210Picture(30, 4, c.y, c.cb, c.cr));
    }
}

// Luma runs from 100 to 900, so each of the 20 steps adds about 40 codes. That is far more than
// rounding can take away, which is why a strict rise can be asked for.
TEST(TransitionBlend, CrossFadeMovesMeanLumaSteadilyFromAToB) {
    const RetainedPixelBuffer a = flatV210Picture(60, 4, 100, 400, 600);
    const RetainedPixelBuffer b = flatV210Picture(60, 4, 900, 600, 400);
    RetainedPixelBuffer out = emptyOutput(60, 4);
    double previous = 0;
    for (int step = 0; step <= 20; ++step) {
        const float progress = float(step) / 20;
        ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {kTransitionModeCrossFade, progress, 0, {}}));
        const double luma = v210MeanLuma(*out);
        if (step == 0) {
            // Exact comparison of doubles works here because the mean is taken over equal whole
            // numbers.
            EXPECT_EQ(luma, 100);
        } else {
            EXPECT_GT(luma, previous) << progress;
        }
        previous = luma;
    }
    // After the loop this holds the mean of step 20, where progress is exactly 1.
    EXPECT_EQ(previous, 900);
    // Half way: weight 128 of 256 for each, rounded: (100 × 128 + 900 × 128 + 128) >> 8.
    ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {kTransitionModeCrossFade, 0.5f, 0, {}}));
    expectSameWidthWords(*out, *flatV210Picture(60, 4, 500, 500, 500));
}

TEST(TransitionBlend, OddWidthsFillWholeGroupsAndLeaveRowPaddingAlone) {
    // The last group holds one used pixel at width 7, four at 100 and one at 1921, which makes 2,
    // 17 and 321 groups. Whole groups are written, unused pixels included.
    const int32_t widths[] = {7, 100, 1921};
    const uint32_t modes[] = {kTransitionModeCrossFade, kTransitionModeSlide, kTransitionModeWipe, kTransitionModeDip};
    for (int32_t width : widths) {
        // Flat pictures carry their colour into the row padding as well, so a blend that copied
        // whole rows would alter the output's padding and be caught below.
        const RetainedPixelBuffer a = flatV210Picture(width, 3, 100, 400, 600);
        const RetainedPixelBuffer b = flatV210Picture(width, 3, 900, 600, 400);
        for (uint32_t mode : modes) {
            SCOPED_TRACE("width " + std::to_string(width) + " mode " + std::to_string(mode));
            RetainedPixelBuffer out = emptyOutput(width, 3);
            ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {mode, 0.6f, kTransitionFromRight, {}}));
            for (int32_t line = 0; line < 3; ++line) {
                for (size_t word = 0; word < test::v210WordsPerRow(*out); ++word) {
                    const bool inWidth = word < v210WidthWordCount(*out);
                    // The comparison works in both directions: a word inside the width must have
                    // changed, and a word beyond it must still be the fill.
                    ASSERT_EQ(v210WordAt(*out, line, word) == kUntouched, !inWidth) << line << ":" << word;
                }
            }
        }
    }
}

TEST(TransitionBlend, RefusesPicturesThatDoNotFitAndLeavesOutAlone) {
    const RetainedPixelBuffer a = flatV210Picture(60, 4, 100, 400, 600);
    const RetainedPixelBuffer b = flatV210Picture(60, 4, 900, 600, 400);
    // 66 pixels make 11 groups against 10, so the sizes differ in stored words and not just in the
    // stated width.
    const RetainedPixelBuffer otherSize = flatV210Picture(66, 4, 900, 600, 400);
    const RetainedPixelBuffer otherHeight = flatV210Picture(60, 5, 900, 600, 400);
    const RetainedPixelBuffer bgra = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 60, 4));
    RetainedPixelBuffer out = emptyOutput(60, 4);
    // The cases hold references, so the pictures above must outlive the table. The output can be
    // changed through a const case because only the reference is fixed.
    struct Case {
        const char* name;
        const PixelBuffer& a;
        const PixelBuffer& b;
        PixelBuffer& out;
    };
    // The last two cases pass an input as the output. The blend must refuse to work in place and
    // leave that input as it was.
    const Case cases[] = {
        {"B wider", *a, *otherSize, *out}, {"B taller", *a, *otherHeight, *out},
        {"A not v210", *bgra, *b, *out},   {"B not v210", *a, *bgra, *out},
        {"out is A", *a, *b, *a},          {"out is B", *a, *b, *b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points have to refuse the same pictures, whatever the mode.
        EXPECT_FALSE(TransitionBlend::apply(c.a, c.b, c.out, {kTransitionModeSlide, 0.5f, 0, {}}));
        EXPECT_FALSE(blendV210Buffers(c.a, c.b, c.out, 0.5f));
    }
    EXPECT_EQ(v210WordAt(*out, 0, 0), kUntouched);
    // The second word of a flat group is Y Cb Y, here 100, 400, 100. Finding it intact shows that
    // the refused in-place calls did not write there.
    EXPECT_EQ(v210WordAt(*a, 0, 1), test::packV210Word({100, 400, 100}));
    // The cases above only ever vary the inputs' format, so an output that is not v210 gets its
    // own call.
    RetainedPixelBuffer bgraOut = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 60, 4));
    EXPECT_FALSE(TransitionBlend::apply(*a, *b, *bgraOut, {kTransitionModeCrossFade, 0.5f, 0, {}}));
}

TEST(TransitionBlend, PackColorWordsGivesTheVideoRangeCodesOfAColour) {
    struct Case {
        uint32_t rgb;
        uint32_t y, cb, cr;
    };
    // Luma spans 64 to 940 and chroma 64 to 960 around a neutral 512, so greys keep both chroma
    // values at 512. The expected codes drop their fraction: mid grey is 64 + 876 × 128 / 255 =
    // 503.7 and is listed as 503. Rounding to nearest would fail that case.
    const Case cases[] = {
        {0x000000, 64, 512, 512},
        {0xFFFFFF, 940, 512, 512},
        {0xFF0000, 250, 409, 960},
        {0x00FF00, 690, 166, 105},
        {0x0000FF, 127, 960, 470},
        {0x808080, 503, 512, 512},
        {0x00FFFF, 753, 614, 64},
        // Bits above the colour are ignored.
        {0xAB000000, 64, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        const auto words = TransitionBlend::packColorWords(c.rgb);
        // Group order: Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y.
        const test::V210Components expected[4] = {
            {c.cb, c.y, c.cr}, {c.y, c.cb, c.y}, {c.cr, c.y, c.cb}, {c.y, c.cr, c.y}};
        for (size_t i = 0; i < 4; ++i) {
            const auto [first, second, third] = unpackV210Word(words[i]);
            EXPECT_EQ(first, expected[i].first) << i;
            EXPECT_EQ(second, expected[i].second) << i;
            EXPECT_EQ(third, expected[i].third) << i;
            // Clear top bits keep a packed colour distinct from the fill word used for untouched
            // output.
            EXPECT_EQ(words[i] >> 30, 0u) << i;
        }
    }
    // Black is the engine's legal black word pair.
    EXPECT_EQ(TransitionBlend::packColorWords(0),
              (std::array<uint32_t, 4>{0x20010200, 0x04080040, 0x20010200, 0x04080040}));
}

TEST(TransitionBlend, BufferCrossFadeRoundsItsWeightHalvesToEven) {
    // With A all zero and B all 1023, a result is close to four times the weight given to B, so a
    // weight that is off by one shows.
    const RetainedPixelBuffer a = flatV210Picture(12, 2, 0, 0, 0);
    const RetainedPixelBuffer b = flatV210Picture(12, 2, 1023, 1023, 1023);
    RetainedPixelBuffer out = emptyOutput(12, 2);
    struct Case {
        float t;
        uint32_t component;
    };
    // Dividing by 256 is exact in a float, so these values land precisely on a half. For 2.5,
    // rounding to even gives weight 2 and the result 8; rounding upwards would give weight 3 and
    // the result 12.
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 1023},
        // Weight 0.5 rounds to 0, 1.5 to 2: (1023 × 2 + 128) >> 8.
        {0.5f / 256, 0},
        {1.5f / 256, 8},
        {2.5f / 256, 8},
        // Clamped.
        {3.0f, 1023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ASSERT_TRUE(blendV210Buffers(*a, *b, *out, c.t));
        expectSameWidthWords(*out, *flatV210Picture(12, 2, c.component, c.component, c.component));
    }
    // The compositor's cross-fade rounds halves away from zero: weight 1.
    ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {kTransitionModeCrossFade, 0.5f / 256, 0, {}}));
    expectSameWidthWords(*out, *flatV210Picture(12, 2, 4, 4, 4));
}

TEST(TransitionBlend, DecodedFramesKeepTheirBandWhereTheEdgeHasNotReached) {
    // 320 pixels wide: 54 groups, the last one partly used, in rows padded to 896 bytes.
    const std::string path = test::testMediaPath(test::media::proRes2997DropFrame());
    ASSERT_FALSE(path.empty());
    std::string error;
    const auto source = MediaSource::open(path, error);
    ASSERT_TRUE(source && !source->videoTracks().empty()) << error;
    const auto reader = ClipReader::create(path, source->videoTracks().front()->index, kPixelFormatV210, error);
    ASSERT_TRUE(reader && reader->start(0)) << error;
    RetainedPixelBuffer a, b;
    // The reader hands out frames in order, so everything up to frame 20 is read even though only
    // frames 3 and 20 are kept.
    for (int64_t frame = 0; frame <= 20; ++frame) {
        auto sample = reader->readNext();
        ASSERT_TRUE(sample) << frame;
        if (frame == 3) a = std::move(sample->picture);
        if (frame == 20) b = std::move(sample->picture);
    }
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t direction;
        float progress;
        // Frame number the band should read: 3 when A's rows show there, 20 when B's do.
        int64_t band;
    };
    // At 0.2 the edge from the top has crossed 36 of 180 rows, past the whole band, so B's number
    // shows. From the bottom at half way the edge stands at row 90, and the top rows are still
    // A's. The slide places B's own band at row 90, out of the reader's way.
    const Case cases[] = {
        {"cross-fade at the start", kTransitionModeCrossFade, kTransitionFromLeft, 0.0f, 3},
        {"cross-fade at the end", kTransitionModeCrossFade, kTransitionFromLeft, 1.0f, 20},
        // The band is the top 24 of 180 rows.
        {"wipe from the top past the band", kTransitionModeWipe, kTransitionFromTop, 0.2f, 20},
        {"wipe from the bottom half way", kTransitionModeWipe, kTransitionFromBottom, 0.5f, 3},
        {"slide from the bottom half way", kTransitionModeSlide, kTransitionFromBottom, 0.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetainedPixelBuffer out = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 320, 180));
        ASSERT_TRUE(TransitionBlend::apply(*a, *b, *out, {c.mode, c.progress, c.direction, {}}));
        EXPECT_EQ(test::readFrameBand(*out), c.band);
    }
}

}  // namespace
}  // namespace orvelo::engine
