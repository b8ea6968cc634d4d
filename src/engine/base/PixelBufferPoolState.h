#pragma once

// The part of a pool that its pictures point back to. It outlives the pool while
// pictures are out, so a picture released after the pool is gone is simply freed.

#include <mutex>
#include <vector>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class PixelBufferPoolState : public std::enable_shared_from_this<PixelBufferPoolState> {
public:
    PixelBufferPoolState(uint32_t pixelFormat, int32_t width, int32_t height);
    ~PixelBufferPoolState();

    PixelBuffer* take();
    void takeBack(const PixelBuffer* buffer);
    // The pool is going away: free what waits and free whatever comes back later.
    void close();
    size_t freeCount() const;

private:
    const uint32_t pixelFormat_;
    const int32_t width_;
    const int32_t height_;
    mutable std::mutex mutex_;
    std::vector<PixelBuffer*> free_;
    bool closed_ = false;
};

}  // namespace orvelo::engine
