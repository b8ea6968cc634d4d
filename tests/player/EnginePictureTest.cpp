/*
 * Adopts pixel buffers made by the engine into picture handles and checks both what a handle
 * reports and how long it keeps its buffer. Copies share one buffer, and the buffer lives until
 * the last handle on it lets go.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/player_api.h"
#include "player/EnginePicture.h"

namespace orvelo {
namespace {

TEST(EnginePicture, ReadsWhatTheEngineMade) {
    EXPECT_FALSE(EnginePicture::adopt(nullptr));
    // v210 packs six pixels into 16 bytes and 1282 is not a multiple of six, so the row length is
    // compared with the engine's own figure, not worked out here.
    const EnginePicture picture = EnginePicture::adopt(pixel_buffer_create(kPixelFormatV210, 1282, 2));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.pixelFormat(), kPixelFormatV210);
    EXPECT_EQ(picture.width(), 1282);
    EXPECT_EQ(picture.height(), 2);
    EXPECT_EQ(picture.bytesPerRow(), pixel_buffer_get_bytes_per_row(picture.handle()));
    EXPECT_EQ(picture.row(1), pixel_buffer_get_base_address(picture.handle()) + picture.bytesPerRow());
    EXPECT_EQ(picture.attachments().yCbCrMatrix, YCbCrMatrix::Unknown);
    EXPECT_EQ(picture.attachments().pixelAspectHorizontal, 1);
    EXPECT_EQ(picture.attachments().pixelAspectVertical, 1);
    EXPECT_EQ(picture.attachments().cleanAperture.width, 0);
}

TEST(EnginePicture, EachHandleHoldsItsOwnReference) {
    // A release too many or too few shows under the sanitizers (scripts/test --asan).
    EnginePicture original = EnginePicture::adopt(pixel_buffer_create(kPixelFormatBGRA, 64, 36));
    ASSERT_TRUE(original);
    original.row(35)[0] = 7;
    const EnginePicture copy = original;
    EXPECT_EQ(copy.handle(), original.handle());

    EnginePicture moved = std::move(original);
    EXPECT_FALSE(original);  // a moved-from handle is empty
    EXPECT_EQ(original.width(), 0);
    // Drops the reference taken over from `original`, which leaves `copy` as the only holder.
    moved = EnginePicture();
    EXPECT_EQ(copy.row(35)[0], 7);  // the copy keeps the picture
}

}  // namespace
}  // namespace orvelo
