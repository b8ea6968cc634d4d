/*
 * Exercises the preview queue's two limits: it holds at most eight pictures, and a push that comes
 * more than half a second after the last drain empties it. Both tests pass explicit times in
 * seconds and begin with a drain, so that later pushes have a recent drain to be measured from.
 */
#include "engine/output/preview/PreviewFifo.h"

#include <gtest/gtest.h>

#include "engine/base/FourCC.h"

namespace orvelo::engine {
namespace {

RetainedPixelBuffer smallV210Picture() {
    return RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 48, 2));
}

TEST(PreviewFifo, KeepsTheNewestEightAndCountsTheRest) {
    PreviewFifo fifo;
    fifo.drain(nullptr, 0, 10.0);
    std::vector<RetainedPixelBuffer> pushed;
    for (int i = 0; i < 11; ++i) {
        pushed.push_back(smallV210Picture());
        fifo.push(pushed.back(), 10.1);
    }
    // An empty buffer is neither queued nor counted, so 11 real pushes leave 8 held and 3 dropped.
    fifo.push(RetainedPixelBuffer(), 10.1);
    EXPECT_EQ(fifo.size(), 8);
    EXPECT_EQ(fifo.droppedFrames(), 3);

    PixelBuffer* out[8] = {};
    ASSERT_EQ(fifo.drain(out, 2, 10.2), 2);
    EXPECT_EQ(fifo.droppedFrames(), 9) << "draining 2 of 8 drops the 6 oldest";
    EXPECT_EQ(out[0], pushed[9].get());
    EXPECT_EQ(out[1], pushed[10].get());
    // Drained pictures come with a reference that the caller must release.
    for (PixelBuffer* taken : {out[0], out[1]}) taken->release();
    EXPECT_EQ(fifo.size(), 0);
}

TEST(PreviewFifo, EmptiesItselfWhenNobodyDrainsForHalfASecond) {
    PreviewFifo fifo;
    fifo.drain(nullptr, 0, 100.0);
    fifo.push(smallV210Picture(), 100.3);
    EXPECT_EQ(fifo.size(), 1);
    fifo.push(smallV210Picture(), 100.6);
    EXPECT_EQ(fifo.size(), 0);
    // A drain that takes no pictures still restarts the half second, so the push 0.1 s later
    // stays.
    fifo.drain(nullptr, -1, 101.0);
    fifo.push(smallV210Picture(), 101.1);
    EXPECT_EQ(fifo.size(), 1);
}

}  // namespace
}  // namespace orvelo::engine
