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
constexpr size_t kV210FileRowBytes = 5120;  // ffmpeg aligns v210 rows to 48 pixels

std::string barsV210() {
    return engine::test::testMediaPath({"preview-bars-1080.v210.yuv",
                                        {"-f", "lavfi", "-i", "smptehdbars=size=1920x1080:rate=25", "-frames:v", "1",
                                         "-c:v", "v210", "-f", "rawvideo"}});
}

// ffmpeg's RGB of the v210 file at the given size, with the area filter when scaling.
std::string referenceRgb(const std::string& v210Path, int width, int height) {
    const std::string filter = "scale=" + std::to_string(width) + ":" + std::to_string(height) +
                               ":flags=area+accurate_rnd:in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24";
    return engine::test::testMediaPath(
        {"preview-bars-" + std::to_string(width) + ".rgb",
         {"-f", "v210", "-s", "1920x1080", "-r", "25", "-i", v210Path, "-vf", filter, "-f", "rawvideo"}});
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

class PreviewImageFromMedia : public testing::Test {
protected:
    void SetUp() override {
        path_ = barsV210();
        ASSERT_FALSE(path_.empty()) << "ffmpeg could not write the v210 bars";
        const std::vector<EnginePicture> pictures =
            test::picturesFromRawFile(path_, kPixelFormatV210, kWidth, kHeight, kV210FileRowBytes);
        ASSERT_EQ(pictures.size(), 1u);
        picture_ = pictures.front();
    }
    std::string path_;
    EnginePicture picture_;
};

TEST_F(PreviewImageFromMedia, FullSizeMatchesFfmpegsConversion) {
    const std::vector<uint8_t> reference = fileBytes(referenceRgb(path_, kWidth, kHeight));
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

TEST_F(PreviewImageFromMedia, ReducedSizeMatchesAnAreaAverage) {
    const std::vector<uint8_t> reference = fileBytes(referenceRgb(path_, 800, 450));
    ASSERT_EQ(reference.size(), size_t(800) * 450 * 3);
    const QImage image = renderPreviewImage(picture_, QSize(800, 600)).copy(0, 75, 800, 450);
    EXPECT_LT(meanDifference(image, reference), 2.0);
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
    const std::vector<EnginePicture> narrow = test::picturesFromRawFile(
        engine::test::testMediaPath({"preview-bars-1282.v210.yuv",
                                     {"-f", "lavfi", "-i", "smptehdbars=size=1282x720:rate=25", "-frames:v", "1",
                                      "-c:v", "v210", "-f", "rawvideo"}}),
        kPixelFormatV210, 1282, 720, 3456);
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
