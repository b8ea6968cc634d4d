// The preview of a real v210 frame, written by ffmpeg's own v210 encoder, against
// ffmpeg's conversion of the same frame to RGB.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "PreviewPictures.h"
#include "TestMedia.h"
#include "player/EnginePicture.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewImage.h"
#include "player/PreviewV210Rows.h"

namespace orvelo {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// ffmpeg aligns v210 rows to 48 pixels (128 bytes).
size_t v210FileRowBytes(int32_t width) { return size_t((width + 47) / 48) * 128; }

// One frame of ffmpeg's HD colour bars at the given size, written by its own v210 encoder.
std::string barsV210(int32_t width, int32_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return engine::test::testMediaPath({"preview-bars-" + size + ".v210.yuv",
                                        {"-f", "lavfi", "-i", "smptehdbars=size=" + size + ":rate=25", "-frames:v", "1",
                                         "-c:v", "v210", "-f", "rawvideo"}});
}

// ffmpeg's RGB of a v210 file of the source size at the given size, with the area filter
// when scaling.
std::string referenceRgb(const std::string& v210Path, QSize source, QSize size) {
    const std::string sourceSize = std::to_string(source.width()) + "x" + std::to_string(source.height());
    const std::string filter = "scale=" + std::to_string(size.width()) + ":" + std::to_string(size.height()) +
                               ":flags=area+accurate_rnd:in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24";
    return engine::test::testMediaPath(
        {"preview-bars-" + sourceSize + "-to-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
             ".rgb",
         {"-f", "v210", "-s", sourceSize, "-r", "25", "-i", v210Path, "-vf", filter, "-f", "rawvideo"}});
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Mean absolute difference per component between the image and an RGB24 reference.
double meanDifference(const QImage& image, const std::vector<uint8_t>& reference) {
    double total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const uint8_t* expected = reference.data() + (size_t(y) * image.width() + x) * 3;
            total += std::abs(qRed(pixel) - expected[0]) + std::abs(qGreen(pixel) - expected[1]) +
                     std::abs(qBlue(pixel) - expected[2]);
        }
    }
    return total / (3.0 * image.width() * image.height());
}

// The share of pixels with a component more than `levels` away from an RGB24 reference.
double shareOff(const QImage& image, const std::vector<uint8_t>& reference, int levels) {
    int64_t off = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const uint8_t* expected = reference.data() + (size_t(y) * image.width() + x) * 3;
            if (std::abs(qRed(pixel) - expected[0]) > levels || std::abs(qGreen(pixel) - expected[1]) > levels ||
                std::abs(qBlue(pixel) - expected[2]) > levels)
                ++off;
        }
    }
    return double(off) / (double(image.width()) * image.height());
}

class PreviewImageFromMedia : public testing::Test {
protected:
    void SetUp() override {
        path_ = barsV210(kWidth, kHeight);
        ASSERT_FALSE(path_.empty()) << "ffmpeg could not write the v210 bars";
        const std::vector<EnginePicture> pictures =
            test::picturesFromRawFile(path_, kPixelFormatV210, kWidth, kHeight, v210FileRowBytes(kWidth));
        ASSERT_EQ(pictures.size(), 1u);
        picture_ = pictures.front();
    }
    std::string path_;
    EnginePicture picture_;
};

TEST_F(PreviewImageFromMedia, FullSizeMatchesFfmpegsConversion) {
    const std::vector<uint8_t> reference =
        fileBytes(referenceRgb(path_, QSize(kWidth, kHeight), QSize(kWidth, kHeight)));
    ASSERT_EQ(reference.size(), size_t(kWidth) * kHeight * 3);
    const QImage image = renderPreviewImage(picture_, QSize(kWidth, kHeight));
    // Chroma edges differ (ffmpeg interpolates chroma, the preview repeats it), and
    // swscale's own conversion runs up to two levels low: its 75 % white (Y 720) is 189
    // where 720 - 64 over 876 of 255 is 191.
    EXPECT_LT(meanDifference(image, reference), 1.5);
    // Inside the 75 % white bar, away from any edge.
    EXPECT_EQ(image.pixel(400, 200), qRgb(191, 191, 191));
    const uint8_t* expected = reference.data() + (size_t(200) * kWidth + 400) * 3;
    const QRgb pixel = image.pixel(400, 200);
    EXPECT_NEAR(qRed(pixel), expected[0], 2);
    EXPECT_NEAR(qGreen(pixel), expected[1], 2);
    EXPECT_NEAR(qBlue(pixel), expected[2], 2);
}

// Bars of each size reduced into a view: the picture's rectangle against ffmpeg's area
// average at that size, and black around it.
TEST(PreviewImageFromMediaSizes, ReducedSizesMatchAnAreaAverage) {
    struct Case {
        QSize source;
        QSize view;
    };
    const Case cases[] = {
        {QSize(3840, 2160), QSize(960, 540)},
        {QSize(1920, 1080), QSize(800, 450)},
        // Odd sources: a last group of six pixels cut short, an odd number of lines,
        // reduced by no whole fraction, letterboxed and pillarboxed.
        {QSize(1282, 721), QSize(643, 361)},
        {QSize(1282, 721), QSize(800, 600)},
        {QSize(998, 563), QSize(640, 640)},
        {QSize(998, 563), QSize(640, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width()) + "x" + std::to_string(c.source.height()) + " into " +
                     std::to_string(c.view.width()) + "x" + std::to_string(c.view.height()));
        const std::string path = barsV210(c.source.width(), c.source.height());
        ASSERT_FALSE(path.empty()) << "ffmpeg could not write the v210 bars";
        const std::vector<EnginePicture> pictures = test::picturesFromRawFile(
            path, kPixelFormatV210, c.source.width(), c.source.height(), v210FileRowBytes(c.source.width()));
        ASSERT_EQ(pictures.size(), 1u);
        const PreviewParams fit = fitPreview(c.source.width(), c.source.height(), c.view.width(), c.view.height());
        const QRect rectangle(int(fit.imgX0), int(fit.imgY0), int(fit.imgW), int(fit.imgH));
        const std::vector<uint8_t> reference = fileBytes(referenceRgb(path, c.source, rectangle.size()));
        ASSERT_EQ(reference.size(), size_t(rectangle.width()) * size_t(rectangle.height()) * 3);

        const QImage image = renderPreviewImage(pictures.front(), c.view);
        ASSERT_EQ(image.size(), c.view);
        // swscale's levels run up to two low, and the two area averages take a partly
        // covered source pixel differently: about 1.3 to 1.7 on average and at most 1.5 %
        // of pixels over 24 levels off at the bars' edges. Wrong colours, a picture out of
        // place by two pixels or of another shape break them.
        const QImage picture = image.copy(rectangle);
        EXPECT_LT(meanDifference(picture, reference), 2.0);
        EXPECT_LT(shareOff(picture, reference, 24), 0.02);
        int litOutside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!rectangle.contains(x, y) && image.pixel(x, y) != qRgb(0, 0, 0)) ++litOutside;
        EXPECT_EQ(litOutside, 0);
    }
}

// The picture drawn with at most the given kernel, at the picture's fit into pixelSize.
QImage drawnWith(const EnginePicture& picture, QSize pixelSize, PreviewV210Rows::Kernel kernel) {
    QImage image(pixelSize, QImage::Format_RGB32);
    const PreviewV210Rows rows(false, kernel);
    PreviewBoxFilter().draw(
        picture, rows, fitPreview(picture.width(), picture.height(), pixelSize.width(), pixelSize.height()), image);
    return image;
}

TEST_F(PreviewImageFromMedia, EveryKernelWidthDrawsTheSamePicture) {
    // The widest kernel the processor offers, and the AVX2 one, against the four-group one
    // that every processor runs, at sizes with and without a partly filled last block.
    const std::vector<EnginePicture> narrow =
        test::picturesFromRawFile(barsV210(1282, 720), kPixelFormatV210, 1282, 720, v210FileRowBytes(1282));
    ASSERT_EQ(narrow.size(), 1u);
    struct Case {
        const EnginePicture& picture;
        QSize pixelSize;
    };
    // 1282 is not a whole number of blocks (213 groups and two pixels).
    const Case cases[] = {{picture_, QSize(1920, 1080)},
                          {picture_, QSize(800, 450)},
                          {picture_, QSize(333, 187)},
                          {narrow.front(), QSize(1282, 720)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + " into " + std::to_string(c.pixelSize.width()));
        const QImage fourGroups = drawnWith(c.picture, c.pixelSize, PreviewV210Rows::Kernel::FourGroups);
        EXPECT_EQ(drawnWith(c.picture, c.pixelSize, PreviewV210Rows::Kernel::Widest), fourGroups);
        EXPECT_EQ(drawnWith(c.picture, c.pixelSize, PreviewV210Rows::Kernel::UpToAvx2), fourGroups);
    }
    const QImage narrowImage = drawnWith(narrow.front(), QSize(1282, 720), PreviewV210Rows::Kernel::Widest);
    EXPECT_EQ(narrowImage.pixel(1281, 100), narrowImage.pixel(1270, 100));  // the last pixels are decoded, not black
}

}  // namespace
}  // namespace orvelo
