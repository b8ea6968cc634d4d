// The preview image against the drawing rules worked out pixel by pixel, one tap at a
// time: each image pixel the average of its region's taps (at most about 6 × 6), every
// tap converted from video range and clamped on its own. Noise over all 10-bit codes
// puts many taps out of gamut, so the clamping is compared as well. The fast renderer
// works in 16-bit fixed point and sums in another order, so it may round differently: one
// 8-bit level is allowed. Rasters halved or quartered take its shortest road. Drawn in
// bands on the renderer's helper thread, the image is the same as drawn on one thread, and
// the narrower v210 kernels draw the same image as the widest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "player/EnginePicture.h"
#include "player/PreviewBandPool.h"
#include "player/PreviewBoxFilter.h"
#include "player/PreviewImage.h"
#include "player/PreviewV210Rows.h"

namespace orvelo {
namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

Rgb tapAt(const EnginePicture& picture, int32_t x, int32_t line, bool matrix601) {
    const uint8_t* row = picture.row(line);
    if (picture.pixelFormat() == kPixelFormatBGRA)
        return {row[4 * x + 2] / 255.0f, row[4 * x + 1] / 255.0f, row[4 * x] / 255.0f};
    const auto* words = reinterpret_cast<const uint32_t*>(row) + 4 * (x / 6);
    const auto field = [&](int index) { return float(words[index / 3] >> (10 * (index % 3)) & 0x3FF); };
    // Sample positions in word order: Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5.
    static constexpr int kLuma[6] = {1, 3, 5, 7, 9, 11};
    static constexpr int kCb[3] = {0, 4, 8};
    static constexpr int kCr[3] = {2, 6, 10};
    const int position = x % 6;
    const float y = (field(kLuma[position]) - 64.0f) / 876.0f;
    const float cb = (field(kCb[position / 2]) - 512.0f) / 896.0f;
    const float cr = (field(kCr[position / 2]) - 512.0f) / 896.0f;
    if (matrix601) return {unit(y + 1.402f * cr), unit(y - 0.344136f * cb - 0.714136f * cr), unit(y + 1.772f * cb)};
    return {unit(y + 1.5748f * cr), unit(y - 0.1873f * cb - 0.4681f * cr), unit(y + 1.8556f * cb)};
}

struct Span {
    int32_t first, end, stride;
};

Span spanOf(uint32_t o, uint32_t image, uint32_t source) {
    const float start = float(o) * float(source) / float(image);
    const float stop = float(o + 1) * float(source) / float(image);
    const int32_t first = std::min(int32_t(start), int32_t(source) - 1);
    const int32_t end = std::min(std::max(first + 1, int32_t(std::ceil(stop))), int32_t(source));
    return {first, end, std::max(1, (end - first + 5) / 6)};
}

QImage drawnByTheRules(const EnginePicture& picture, QSize size) {
    const PreviewParams p = fitPreview(picture.width(), picture.height(), size.width(), size.height());
    const bool matrix601 =
        picture.pixelFormat() == kPixelFormatV210 && picture.attachments().yCbCrMatrix == YCbCrMatrix::ItuR601;
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    for (uint32_t oy = 0; oy < p.imgH; ++oy) {
        const Span rows = spanOf(oy, p.imgH, p.srcH);
        for (uint32_t ox = 0; ox < p.imgW; ++ox) {
            const Span columns = spanOf(ox, p.imgW, p.srcW);
            Rgb sum;
            int taps = 0;
            for (int32_t sy = rows.first; sy < rows.end; sy += rows.stride)
                for (int32_t sx = columns.first; sx < columns.end; sx += columns.stride) {
                    const Rgb tap = tapAt(picture, sx, sy, matrix601);
                    sum.r += tap.r;
                    sum.g += tap.g;
                    sum.b += tap.b;
                    ++taps;
                }
            const auto byte = [&](float total) { return int(std::lrint(total / float(taps) * 255.0f)); };
            image.setPixel(int(p.imgX0 + ox), int(p.imgY0 + oy), qRgb(byte(sum.r), byte(sum.g), byte(sum.b)));
        }
    }
    return image;
}

EnginePicture noise(uint32_t format, int32_t width, int32_t height, YCbCrMatrix matrix, unsigned seed) {
    EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(format, width, height));
    std::mt19937 random(seed);
    for (int32_t line = 0; line < height; ++line) {
        uint8_t* row = picture.row(line);
        if (format == kPixelFormatBGRA) {
            for (size_t i = 0; i < size_t(width) * 4; ++i) row[i] = uint8_t(random());
        } else {
            auto* words = reinterpret_cast<uint32_t*>(row);
            for (size_t i = 0; i < picture.bytesPerRow() / 4; ++i) words[i] = random() & 0x3FFFFFFF;
        }
    }
    PictureAttachments attachments;
    attachments.yCbCrMatrix = matrix;
    picture.setAttachments(attachments);
    return picture;
}

TEST(PreviewImageReference, WithinOneLevelOfTheRulesOnRastersAndFormats) {
    struct Case {
        uint32_t format;
        int32_t width, height;
        YCbCrMatrix matrix;
        QSize view;
    };
    const Case cases[] = {
        {kPixelFormatV210, 3840, 2160, YCbCrMatrix::ItuR709, QSize(960, 540)},
        {kPixelFormatV210, 1920, 1080, YCbCrMatrix::Unknown, QSize(800, 450)},
        {kPixelFormatV210, 1920, 1080, YCbCrMatrix::ItuR709, QSize(960, 540)},
        {kPixelFormatV210, 1920, 1080, YCbCrMatrix::ItuR601, QSize(800, 600)},
        {kPixelFormatV210, 1282, 721, YCbCrMatrix::ItuR709, QSize(643, 361)},
        // Halved and quartered, the last group of six pixels cut short at four or two.
        {kPixelFormatV210, 1282, 722, YCbCrMatrix::ItuR709, QSize(641, 361)},
        {kPixelFormatV210, 962, 540, YCbCrMatrix::ItuR601, QSize(481, 270)},
        {kPixelFormatV210, 1060, 604, YCbCrMatrix::ItuR709, QSize(265, 151)},
        // Quartered into a view of another shape: black bars above and below.
        {kPixelFormatV210, 1916, 1080, YCbCrMatrix::ItuR709, QSize(479, 400)},
        {kPixelFormatV210, 720, 486, YCbCrMatrix::ItuR601, QSize(1024, 768)},
        {kPixelFormatV210, 7, 5, YCbCrMatrix::Unknown, QSize(3, 2)},
        {kPixelFormatBGRA, 1920, 1080, YCbCrMatrix::Unknown, QSize(800, 450)},
        {kPixelFormatBGRA, 101, 57, YCbCrMatrix::ItuR601, QSize(300, 200)},
    };
    const PreviewBandPool bandPool;
    for (const Case& c : cases) {
        const EnginePicture picture = noise(c.format, c.width, c.height, c.matrix, unsigned(c.width + c.height));
        const QImage fast = renderPreviewImage(picture, c.view);
        const QImage expected = drawnByTheRules(picture, c.view);
        ASSERT_EQ(fast.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < c.view.height(); ++y)
            for (int x = 0; x < c.view.width(); ++x) {
                const QRgb a = fast.pixel(x, y), b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 1) << c.width << "x" << c.height << " into " << c.view.width() << "x" << c.view.height();
        EXPECT_EQ(renderPreviewImage(picture, c.view, bandPool.bands()), fast) << c.width << "x" << c.height;
        if (c.format != kPixelFormatV210) continue;
        // The narrower kernels, as processors without AVX-512 or AVX2 run them: noise shows
        // any pixel put in another's place.
        for (const auto kernel : {PreviewV210Rows::Kernel::UpToAvx2, PreviewV210Rows::Kernel::FourGroups}) {
            QImage narrower(c.view, QImage::Format_RGB32);
            const PreviewV210Rows rows(c.matrix == YCbCrMatrix::ItuR601, kernel);
            PreviewBoxFilter().draw(picture, rows, fitPreview(c.width, c.height, c.view.width(), c.view.height()),
                                    narrower);
            EXPECT_EQ(narrower, fast) << c.width << "x" << c.height << " kernel " << int(kernel);
        }
    }
}

}  // namespace
}  // namespace orvelo
