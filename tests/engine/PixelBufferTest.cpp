/*
 * Tests pictures, the pool that recycles them, and the C functions over both. A picture is counted
 * by references: it starts with one, and when the last goes it returns to its pool, or is freed if
 * the pool is gone or it never had one. The pool tests follow this by comparing addresses and the
 * number of free pictures. The tests of the C interface repeat the same life cycle with explicit
 * retain and release calls, where each reference taken must be given back once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/base/PixelBufferPool.h"
#include "engine/player_api.h"

namespace orvelo::engine {
namespace {

// One expected row length. A length of 0 stands for a format or width that is refused.
struct RowCase {
    uint32_t pixelFormat;
    int32_t width;
    size_t bytesPerRow;
};

TEST(PixelBuffer, RowLengthFollowsTheFormat) {
    // V210 stores 48 pixels in 128 bytes, so 320 pixels need 7 groups, or 896 bytes. The other
    // formats round up to a multiple of 64: 100 pixels take 400 bytes in L10r, padded to 448, and
    // 800 bytes in L64r, padded to 832.
    const RowCase cases[] = {
        {kPixelFormatV210, 1920, 5120},  // 40 groups of 48 pixels
        {kPixelFormatV210, 320, 896},    // 6.7 groups round up to 7
        {kPixelFormatV210, 3840, 10240}, {kPixelFormatBGRA, 1920, 7680},
        {kPixelFormatBGRA, 321, 1344},  // 1284 padded to 64 bytes
        {kPixelFormat2vuy, 320, 640},    {kPixelFormatL10r, 100, 448},
        {kPixelFormatL64r, 100, 832},    {fourCC("yuvs"), 1920, 0},
        {kPixelFormatV210, 0, 0},        {kPixelFormatV210, -16, 0},
        {kPixelFormatBGRA, 100000, 0},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(PixelBuffer::bytesPerRowFor(c.pixelFormat, c.width), c.bytesPerRow)
            << std::hex << c.pixelFormat << std::dec << " width " << c.width;
}

// An unknown format, a height of zero or 20000, and a negative width each give a null pointer, so
// callers must check the result before using it.
TEST(PixelBuffer, CreateRefusesWhatItCannotHold) {
    EXPECT_EQ(PixelBuffer::create(fourCC("yuvs"), 64, 64), nullptr);
    EXPECT_EQ(PixelBuffer::create(kPixelFormatV210, 64, 0), nullptr);
    EXPECT_EQ(PixelBuffer::create(kPixelFormatV210, 64, 20000), nullptr);
    EXPECT_EQ(PixelBuffer::create(kPixelFormatV210, -1, 64), nullptr);
}

TEST(PixelBuffer, PictureIsWritableOverItsWholeSize) {
    RetainedPixelBuffer picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1920, 1080));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->dataSize(), 5120u * 1080u);
    // The picture's memory starts on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(picture->data()) % 64, 0u);
    std::memset(picture->data(), 0x5A, picture->dataSize());
    // The last byte of the last row: 1079 * 5120 + 5119 is 5529599, one less than the data size.
    // It shows that the rows lie one after another without a gap.
    EXPECT_EQ(picture->row(1079)[5119], 0x5A);
}

TEST(PixelBufferPool, ReusesReleasedPicturesWithFreshAttachments) {
    PixelBufferPool pool(kPixelFormatV210, 320, 180);
    // A bare address that holds no reference. It is kept for comparison after the picture has gone
    // back to the pool, and is not read through.
    const PixelBuffer* first = nullptr;
    {
        RetainedPixelBuffer picture = pool.acquire();
        ASSERT_TRUE(picture);
        first = picture.get();
        PixelBufferAttachments attachments;
        // These values differ from the defaults, so any that survived the trip through the pool
        // would be seen in the checks below.
        attachments.yCbCrMatrix = YCbCrMatrix::ItuR709;
        attachments.pixelAspectHorizontal = 4;
        attachments.pixelAspectVertical = 3;
        picture->setAttachments(attachments);
        EXPECT_EQ(pool.freeCount(), 0u);
    }
    EXPECT_EQ(pool.freeCount(), 1u);
    RetainedPixelBuffer again = pool.acquire();
    // The pool had one free picture and hands out that one instead of making another.
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->attachments().yCbCrMatrix, YCbCrMatrix::Unknown);
    EXPECT_EQ(again->attachments().pixelAspectHorizontal, 1);
    EXPECT_EQ(pool.freeCount(), 0u);
}

TEST(PixelBufferPool, PicturesShareOutOnlyWhileReferenced) {
    PixelBufferPool pool(kPixelFormatBGRA, 64, 64);
    RetainedPixelBuffer a = pool.acquire();
    RetainedPixelBuffer copy = a;  // a second reference keeps the picture out of the pool
    a.reset();
    EXPECT_EQ(pool.freeCount(), 0u);
    RetainedPixelBuffer b = pool.acquire();
    // The copy still holds the first picture, so the pool had to supply a different one.
    EXPECT_NE(b.get(), copy.get());
    copy.reset();
    // Only the copy's picture is back; b still holds the other.
    EXPECT_EQ(pool.freeCount(), 1u);
}

TEST(PixelBufferPool, PictureOutlivesItsPool) {
    // Declared outside the block so that it is destroyed after the pool.
    RetainedPixelBuffer survivor;
    {
        PixelBufferPool pool(kPixelFormatV210, 320, 180);
        survivor = pool.acquire();
        // Destroyed before the pool, because locals go in reverse order. The pool thus ends with
        // one picture waiting in it and one still held outside.
        RetainedPixelBuffer returned = pool.acquire();
    }
    ASSERT_TRUE(survivor);
    // Its description and its memory are still its own once the pool is gone.
    EXPECT_EQ(survivor->pixelFormat(), kPixelFormatV210);
    EXPECT_EQ(survivor->width(), 320);
    EXPECT_EQ(survivor->height(), 180);
    survivor->row(179)[0] = 1;
    survivor.reset();  // freed, not returned to the gone pool
}

TEST(PixelBufferPool, ReleasesFromManyThreadsLoseNothing) {
    PixelBufferPool pool(kPixelFormat2vuy, 64, 16);
    constexpr int kPictures = 64;
    std::vector<RetainedPixelBuffer> pictures;
    // All 64 are held at the same time, so the pool has to supply 64 different pictures.
    for (int i = 0; i < kPictures; ++i) pictures.push_back(pool.acquire());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([&pictures, t] {
            // Steps of four give each thread its own pictures, for example 1, 5, 9 up to 61 for
            // thread 1, so no two threads touch the same handle.
            for (int i = t; i < kPictures; i += 4) {
                // Takes a second reference and drops it again. The vector still holds the first,
                // so no picture may reach the pool yet, and the free count stays 0 after the
                // threads have ended.
                RetainedPixelBuffer extra = pictures[size_t(i)];
                extra.reset();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(pool.freeCount(), 0u);
    // Drops the last references. A reference lost or counted twice in the threads would make the
    // free count differ from 64.
    pictures.clear();
    EXPECT_EQ(pool.freeCount(), size_t(kPictures));
}

TEST(PixelBufferCInterface, ReadsRetainsAndReleases) {
    orvelo_pixel_buffer* picture = pixel_buffer_create(PIXEL_FORMAT_BGRA, 100, 50);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixel_buffer_get_pixel_format(picture), PIXEL_FORMAT_BGRA);
    EXPECT_EQ(pixel_buffer_get_width(picture), 100);
    EXPECT_EQ(pixel_buffer_get_height(picture), 50);
    // 100 pixels of 4 bytes are 400, padded to the next multiple of 64.
    EXPECT_EQ(pixel_buffer_get_bytes_per_row(picture), 448u);
    EXPECT_NE(pixel_buffer_get_base_address(picture), nullptr);
    EXPECT_EQ(pixel_buffer_get_ycbcr_matrix(picture), 0);
    int32_t horizontal = 0;
    int32_t vertical = 0;
    pixel_buffer_get_pixel_aspect_ratio(picture, &horizontal, &vertical);
    EXPECT_EQ(horizontal, 1);
    EXPECT_EQ(vertical, 1);
    // A value the call would not produce here: without a clean aperture it returns false and
    // leaves the output as it was. The other outputs may be null.
    double width = -1;
    EXPECT_FALSE(pixel_buffer_get_clean_aperture(picture, &width, nullptr, nullptr, nullptr));
    EXPECT_EQ(width, -1);

    PixelBufferAttachments attachments;
    attachments.yCbCrMatrix = YCbCrMatrix::ItuR2020;
    attachments.pixelAspectHorizontal = 40;
    attachments.pixelAspectVertical = 33;
    attachments.cleanAperture = CleanAperture{96, 48, 1, -1};
    // The C type is an opaque name for PixelBuffer, so the cast reaches the same object and sets
    // what the C getters then read.
    reinterpret_cast<PixelBuffer*>(picture)->setAttachments(attachments);
    // The C interface reports the matrix as a number: 0 for unknown, as checked above, and 3 for
    // ItuR2020.
    EXPECT_EQ(pixel_buffer_get_ycbcr_matrix(picture), 3);
    pixel_buffer_get_pixel_aspect_ratio(picture, &horizontal, &vertical);
    EXPECT_EQ(horizontal, 40);
    EXPECT_EQ(vertical, 33);
    double height = 0, horizontalOffset = 0, verticalOffset = 0;
    ASSERT_TRUE(pixel_buffer_get_clean_aperture(picture, &width, &height, &horizontalOffset, &verticalOffset));
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(horizontalOffset, 1);
    EXPECT_EQ(verticalOffset, -1);

    // Retaining returns the same pointer and makes two references, so two releases are needed, and
    // the picture must not be used after the second.
    EXPECT_EQ(pixel_buffer_retain(picture), picture);
    pixel_buffer_release(picture);
    EXPECT_EQ(pixel_buffer_get_width(picture), 100);  // one reference is still held
    pixel_buffer_release(picture);
}

TEST(PixelBufferCInterface, NullPictureReadsAsEmpty) {
    EXPECT_EQ(pixel_buffer_create(0x12345678u, 10, 10), nullptr);
    EXPECT_EQ(pixel_buffer_retain(nullptr), nullptr);
    pixel_buffer_release(nullptr);
    EXPECT_EQ(pixel_buffer_get_pixel_format(nullptr), 0u);
    EXPECT_EQ(pixel_buffer_get_width(nullptr), 0);
    EXPECT_EQ(pixel_buffer_get_height(nullptr), 0);
    EXPECT_EQ(pixel_buffer_get_bytes_per_row(nullptr), 0u);
    EXPECT_EQ(pixel_buffer_get_base_address(nullptr), nullptr);
    EXPECT_EQ(pixel_buffer_get_ycbcr_matrix(nullptr), 0);
    // Starts at 0 so that the 1 read below shows the default ratio was written even without a
    // picture. The null vertical output is skipped.
    int32_t horizontal = 0;
    pixel_buffer_get_pixel_aspect_ratio(nullptr, &horizontal, nullptr);
    EXPECT_EQ(horizontal, 1);
    EXPECT_FALSE(pixel_buffer_get_clean_aperture(nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The pool as the application sees it: what each sequence of acquires and releases hands
// out, judged by the pictures' addresses.
TEST(PixelBufferCInterface, PoolHandsOutOnlyPicturesNobodyHolds) {
    // Each case is a function that returns its verdict, and it gives back what it acquired before
    // returning, as the pool is destroyed right after.
    struct Case {
        const char* name;
        // Runs against a fresh 64x36 BGRA pool; true when the pool behaved.
        std::function<bool(orvelo_pixel_buffer_pool*)> behaves;
    };
    const Case cases[] = {
        {"a released picture is handed out again",
         [](orvelo_pixel_buffer_pool* pool) {
             orvelo_pixel_buffer* first = pixel_buffer_pool_acquire(pool);
             pixel_buffer_release(first);
             orvelo_pixel_buffer* again = pixel_buffer_pool_acquire(pool);
             // After the release, first serves as an address only. The null check keeps two failed
             // acquires from passing as the same picture.
             const bool same = first != nullptr && again == first;
             pixel_buffer_release(again);
             return same;
         }},
        {"a picture someone else still holds is not",
         [](orvelo_pixel_buffer_pool* pool) {
             orvelo_pixel_buffer* first = pixel_buffer_pool_acquire(pool);
             // Same address as first, with a second reference, so the release below leaves the
             // picture held.
             orvelo_pixel_buffer* kept = pixel_buffer_retain(first);
             pixel_buffer_release(first);
             orvelo_pixel_buffer* second = pixel_buffer_pool_acquire(pool);
             const bool distinct = second != nullptr && second != kept;
             pixel_buffer_release(second);
             pixel_buffer_release(kept);
             return distinct;
         }},
        {"pictures held together are distinct and of the pool's kind",
         [](orvelo_pixel_buffer_pool* pool) {
             orvelo_pixel_buffer* a = pixel_buffer_pool_acquire(pool);
             orvelo_pixel_buffer* b = pixel_buffer_pool_acquire(pool);
             // 64 pixels of 4 bytes are 256, already a multiple of 64, so this row has no padding.
             const bool good = a != nullptr && b != nullptr && a != b &&
                               pixel_buffer_get_pixel_format(b) == PIXEL_FORMAT_BGRA &&
                               pixel_buffer_get_width(b) == 64 && pixel_buffer_get_height(b) == 36 &&
                               pixel_buffer_get_bytes_per_row(b) == 256;
             pixel_buffer_release(a);
             pixel_buffer_release(b);
             return good;
         }},
    };
    for (const Case& c : cases) {
        // A new pool for every case, so pictures left free by one cannot decide what the next is
        // handed.
        orvelo_pixel_buffer_pool* pool = pixel_buffer_pool_create(PIXEL_FORMAT_BGRA, 64, 36);
        ASSERT_NE(pool, nullptr);
        EXPECT_TRUE(c.behaves(pool)) << c.name;
        pixel_buffer_pool_destroy(pool);
    }
}

TEST(PixelBufferCInterface, PictureOutlivesItsPool) {
    orvelo_pixel_buffer_pool* pool = pixel_buffer_pool_create(PIXEL_FORMAT_BGRA, 64, 36);
    ASSERT_NE(pool, nullptr);
    orvelo_pixel_buffer* survivor = pixel_buffer_pool_acquire(pool);
    pixel_buffer_release(pixel_buffer_pool_acquire(pool));  // one waiting in the pool
    pixel_buffer_pool_destroy(pool);
    ASSERT_NE(survivor, nullptr);
    // Writes every row after the pool is gone, which needs the picture's memory to be independent
    // of the pool.
    std::memset(pixel_buffer_get_base_address(survivor), 0x7F, pixel_buffer_get_bytes_per_row(survivor) * 36);
    EXPECT_EQ(pixel_buffer_get_width(survivor), 64);
    pixel_buffer_release(survivor);  // freed, not returned to the gone pool
}

TEST(PixelBufferCInterface, PoolRefusesWhatItCannotHold) {
    // The pool checks format and size when it is created, not at the first acquire, and refuses
    // with null.
    EXPECT_EQ(pixel_buffer_pool_create(0x12345678u, 64, 36), nullptr);
    EXPECT_EQ(pixel_buffer_pool_create(PIXEL_FORMAT_BGRA, 0, 36), nullptr);
    EXPECT_EQ(pixel_buffer_pool_create(PIXEL_FORMAT_BGRA, 64, -1), nullptr);
    EXPECT_EQ(pixel_buffer_pool_create(PIXEL_FORMAT_BGRA, 64, 20000), nullptr);
    // Acquiring from a null pool gives null, and destroying one does nothing.
    EXPECT_EQ(pixel_buffer_pool_acquire(nullptr), nullptr);
    pixel_buffer_pool_destroy(nullptr);
}

}  // namespace
}  // namespace orvelo::engine
