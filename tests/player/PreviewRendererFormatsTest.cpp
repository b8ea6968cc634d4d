/*
 * Renders single-colour pictures through a PreviewMetalRenderer onto a 64 by 36 PreviewSurface and
 * judges them by the centre pixel of the presented image. Each test gets a fresh renderer and
 * surface from the fixture, while the surface's callback counts presents. Because the pictures are
 * flat, one pixel is enough to reveal a wrong range or channel order.
 */
#include <gtest/gtest.h>

#include "PreviewPictures.h"
#include "player/EnginePicture.h"
#include "player/PreviewMetalRenderer.h"

namespace orvelo {
namespace {

class PreviewRendererFormats : public testing::Test {
protected:
    QRgb centre() const {
        const QImage image = surface_.presentedImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }
    int presents_ = 0;
    // Declared after presents_, so the counter its callback increments is initialised before the
    // surface and outlives it.
    PreviewSurface surface_{[this] { ++presents_; }};
    PreviewMetalRenderer renderer_;
};

TEST_F(PreviewRendererFormats, ConvertsOtherFormatsBeforeDrawing) {
    surface_.setPixelSize(QSize(64, 36));
    // Video-range luma 235 with neutral chroma 128 must expand to full white, 255; luma 16 below
    // must fall to 0.
    renderer_.render(test::flat2vuy(64, 36, 235, 128, 128), surface_, 1);
    EXPECT_EQ(presents_, 1);
    EXPECT_EQ(centre(), qRgb(255, 255, 255));

    // A converted frame of another size gets a conversion buffer of its own size.
    renderer_.render(test::flat2vuy(32, 18, 16, 128, 128), surface_, 2);
    EXPECT_EQ(centre(), qRgb(0, 0, 0));
}

TEST_F(PreviewRendererFormats, DrawsTenAndSixteenBitRgb) {
    surface_.setPixelSize(QSize(64, 36));
    EnginePicture tenBit = EnginePicture::adopt(pixel_buffer_create(kPixelFormatL10r, 64, 36));
    EnginePicture sixteenBit = EnginePicture::adopt(pixel_buffer_create(kPixelFormatL64r, 64, 36));
    for (int32_t line = 0; line < 36; ++line) {
        auto* words = reinterpret_cast<uint32_t*>(tenBit.row(line));
        auto* samples = reinterpret_cast<uint16_t*>(sixteenBit.row(line));
        for (int32_t x = 0; x < 64; ++x) {
            // All three components share this 32-bit word: red fills bits 20 to 29, leaving green
            // and blue at zero.
            words[x] = 0x3ffu << 20;  // red
            samples[4 * x] = 0;
            samples[4 * x + 1] = 0;
            samples[4 * x + 2] = 0xffff;  // blue
            samples[4 * x + 3] = 0xffff;
        }
    }
    renderer_.render(tenBit, surface_, 1);
    EXPECT_EQ(centre(), qRgb(255, 0, 0));
    renderer_.render(sixteenBit, surface_, 2);
    EXPECT_EQ(centre(), qRgb(0, 0, 255));
    EXPECT_EQ(presents_, 2);
}

}  // namespace
}  // namespace orvelo
