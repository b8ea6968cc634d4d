// v210 rows to samples and back: the word layout, whole groups, and exact round trips.

#include <gtest/gtest.h>

#include <vector>

#include "TransitionTestPictures.h"
#include "engine/picture/V210Rows.h"

namespace orvelo::engine {
namespace {

using test::V210Sample;

// Every sample differs from its neighbours and from the other components.
V210Sample distinctAt(int32_t column) {
    // The odd steps take each component through all 1024 codes before it repeats, outside the
    // video range too. Cr wraps first: column 5 gives 900 + 145 - 1024 = 21.
    return {uint32_t(64 + 7 * column) % 1024, uint32_t(300 + 13 * column) % 1024, uint32_t(900 + 29 * column) % 1024};
}

struct RowSamples {
    // Room for whole groups, because a row is unpacked and packed in groups even when the width
    // ends inside one: width 7 gets 12 luma, 6 Cb and 6 Cr samples.
    explicit RowSamples(int32_t width)
        : luma(size_t(width + 5) / 6 * 6), cb(size_t(width + 5) / 6 * 3), cr(size_t(width + 5) / 6 * 3) {}
    // The pointers lead into the vectors, so the view is valid only while this object lives.
    V210RowSamples view() { return {luma.data(), cb.data(), cr.data()}; }
    std::vector<uint16_t> luma, cb, cr;
};

TEST(V210Rows, UnpackAndPackMatchTheWordLayoutAndRoundTripExactly) {
    for (const int32_t width : {1, 2, 5, 6, 7, 13, 48, 1281, 1920}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const RetainedPixelBuffer picture =
            test::v210PictureOf(width, 1, [](int32_t, int32_t column) { return distinctAt(column); });
        const auto* words = reinterpret_cast<const uint32_t*>(picture->row(0));

        RowSamples samples(width);
        unpackV210Row(words, width, samples.view());
        for (int32_t x = 0; x < width; ++x) {
            // A pair carries the chroma of its first pixel, so pixel 5 is checked against column
            // 4.
            const V210Sample expected = distinctAt(x / 2 * 2);
            ASSERT_EQ(samples.luma[x], distinctAt(x).y) << "pixel " << x;
            ASSERT_EQ(samples.cb[x / 2], expected.cb) << "pixel " << x;
            ASSERT_EQ(samples.cr[x / 2], expected.cr) << "pixel " << x;
        }

        // The extra word stands guard behind the last group and must keep its value.
        std::vector<uint32_t> packed(test::v210WidthWordCount(*picture) + 1, 0xDEADBEEF);
        packV210Row(samples.view(), width, packed.data());
        for (size_t word = 0; word < test::v210WidthWordCount(*picture); ++word)
            ASSERT_EQ(packed[word], words[word]) << "word " << word;
        EXPECT_EQ(packed.back(), 0xDEADBEEF) << "nothing after the last group";
    }
}

}  // namespace
}  // namespace orvelo::engine
