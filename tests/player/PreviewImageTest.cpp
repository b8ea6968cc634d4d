/*
 * Checks how a video frame becomes the still preview image, first the placing of the frame in the
 * view as plain numbers, then whole renders read back pixel by pixel. The render tests build a
 * frame of known content, mostly one flat colour, pass it to renderPreviewImage with a view size
 * and compare chosen pixels with exact colours. Where frame and view have the same size there are
 * no bands and no scaling, so those tests isolate the colour decoding.
 */
#include <gtest/gtest.h>

#include "PreviewPictures.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewImage.h"

namespace orvelo {
namespace {

using test::flatBgra;
using test::flatV210;
using test::YCbCr10;

// Nominal white and black in 10-bit video range. Chroma 512 is the neutral midpoint, so both
// decode to greys whichever matrix applies.
constexpr YCbCr10 kWhite{940, 512, 512};
constexpr YCbCr10 kBlack{64, 512, 512};

struct FitCase {
    int32_t srcW, srcH, dstW, dstH;
    uint32_t imgX0, imgY0, imgW, imgH;
};

TEST(PreviewFit, CentresAndLetterboxes) {
    // In the first row the width limits the scale: 1080 * 800 / 1920 gives 450 lines, and the 150
    // left over split into 75 above and 75 below.
    const FitCase cases[] = {
        {1920, 1080, 800, 600, 0, 75, 800, 450},   // letterbox
        {1920, 1080, 1280, 720, 0, 0, 1280, 720},  // exact fit
        {1080, 1920, 800, 600, 231, 0, 338, 600},  // pillarbox, 337.5 rounds up
        {3840, 2160, 960, 540, 0, 0, 960, 540},
        {720, 576, 1, 1, 0, 0, 1, 1},  // never below one pixel
        {2, 1, 1, 1, 0, 0, 1, 1},      // 0.5 rounds away from zero
    };
    for (const FitCase& c : cases) {
        const PreviewParams params = fitPreview(c.srcW, c.srcH, c.dstW, c.dstH);
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " into " << c.dstW << "x" << c.dstH);
        EXPECT_EQ(params.imgX0, c.imgX0);
        EXPECT_EQ(params.imgY0, c.imgY0);
        EXPECT_EQ(params.imgW, c.imgW);
        EXPECT_EQ(params.imgH, c.imgH);
    }
}

TEST(PreviewImage, HdFrameLandsLetterboxedInA4By3View) {
    const QImage image = renderPreviewImage(flatV210(1920, 1080, kWhite), QSize(800, 600));
    // Has to stop the test on a null or wrongly sized image, because the pixel reads below need
    // coordinates inside it.
    ASSERT_EQ(image.size(), QSize(800, 600));
    // The first, a middle and the last column show that bands and picture span the full width.
    // Rows 75 to 524 hold the 450 picture lines, and reading both sides of each edge catches a
    // shift by one.
    for (int x : {0, 399, 799}) {
        EXPECT_EQ(image.pixel(x, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(x, 74), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(x, 75), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(x, 524), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(x, 525), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(x, 599), qRgb(0, 0, 0));
    }
}

TEST(PreviewImage, PillarboxesAPortraitFrame) {
    const QImage image = renderPreviewImage(flatBgra(1080, 1920, 255, 255, 255), QSize(800, 600));
    EXPECT_EQ(image.pixel(230, 300), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(231, 300), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(568, 300), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(569, 300), qRgb(0, 0, 0));
}

TEST(PreviewImage, VideoRangeLevels) {
    struct Case {
        uint32_t y;
        int grey;
    };
    // Levels scale as (y - 64) * 255 / 876, so 503 gives 127.8 and rounds to 128. 1019 and 4 lie
    // outside the nominal range and must clamp, not wrap.
    const Case cases[] = {{64, 0}, {940, 255}, {1019, 255}, {4, 0}, {503, 128}, {720, 191}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const QImage image = renderPreviewImage(flatV210(64, 36, {c.y, 512, 512}), QSize(64, 36));
        EXPECT_EQ(image.pixel(32, 18), qRgb(c.grey, c.grey, c.grey));
    }
}

TEST(PreviewImage, ColourMatrixFollowsTheAttachment) {
    // Luma 502 is exactly half scale, and Cr is 188 / 896 = 0.2098 above neutral. Red is then 0.5
    // + 1.5748 * 0.2098 = 0.830, or 212, under BT.709, but 203 with the BT.601 factor 1.402.
    constexpr YCbCr10 kColour{502, 600, 700};
    const QRgb bt709 = qRgb(212, 98, 174);
    const QRgb bt601 = qRgb(203, 81, 172);
    struct Case {
        YCbCrMatrix tag;
        QRgb expected;
    };
    const Case cases[] = {{YCbCrMatrix::Unknown, bt709},
                          {YCbCrMatrix::ItuR709, bt709},
                          {YCbCrMatrix::ItuR2020, bt709},
                          {YCbCrMatrix::ItuR601, bt601}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tag));
        const QImage image = renderPreviewImage(flatV210(48, 8, kColour, c.tag), QSize(48, 8));
        EXPECT_EQ(image.pixel(24, 4), c.expected);
    }
}

TEST(PreviewImage, BgraIgnoresTheMatrixAttachment) {
    EnginePicture picture = flatBgra(64, 36, 200, 100, 50);
    const QImage untagged = renderPreviewImage(picture, QSize(64, 36));
    PictureAttachments attachments;
    attachments.yCbCrMatrix = YCbCrMatrix::ItuR601;
    picture.setAttachments(attachments);
    // The same picture is drawn again, so the tag is the only difference. The fixed colour checked
    // next rules out two renders that agree but are both wrong.
    EXPECT_EQ(renderPreviewImage(picture, QSize(64, 36)), untagged);
    EXPECT_EQ(untagged.pixel(10, 10), qRgb(200, 100, 50));
}

TEST(PreviewImage, AveragesTheRegionEachPixelCovers) {
    // Alternate black and white columns in 10-bit video range: each preview pixel of a
    // halved picture covers one of each, or a boundary share, and comes out mid grey.
    EnginePicture picture = flatBgra(1920, 1080, 0, 0, 0);
    for (int32_t line = 0; line < 1080; ++line) {
        uint8_t* row = picture.row(line);
        for (int32_t x = 1; x < 1920; x += 2) row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
    }
    const QImage image = renderPreviewImage(picture, QSize(960, 540));
    for (int x : {0, 1, 480, 959}) EXPECT_EQ(image.pixel(x, 270), qRgb(128, 128, 128));

    // Upscaled, every preview pixel takes the single source pixel it falls in.
    const QImage upscaled = renderPreviewImage(flatBgra(2, 1, 10, 20, 30), QSize(4, 2));
    EXPECT_EQ(upscaled.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(upscaled.pixel(3, 1), qRgb(10, 20, 30));
}

TEST(PreviewImage, NothingToDrawGivesNoImage) {
    const EnginePicture picture = flatV210(64, 36, kWhite);
    EXPECT_TRUE(renderPreviewImage(picture, QSize(0, 600)).isNull());
    EXPECT_TRUE(renderPreviewImage(picture, QSize(800, 0)).isNull());
    // Size and levels are valid here, so the null image comes from the 2vuy pixel format alone.
    EXPECT_TRUE(renderPreviewImage(test::flat2vuy(64, 36, 235, 128, 128), QSize(64, 36)).isNull());
}

TEST(PreviewImage, OddWidthsDecodeTheirLastPartialGroup) {
    // 1282 = 213 groups of six and two pixels more.
    const QImage image = renderPreviewImage(flatV210(1282, 2, kWhite), QSize(1282, 2));
    EXPECT_EQ(image.pixel(1281, 1), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace orvelo
