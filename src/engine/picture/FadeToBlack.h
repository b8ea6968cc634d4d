#pragma once

// Fades v210 pictures toward legal black. Owns the output pool and the black picture of
// the size last faded, under its own mutex (a leaf lock), because fades are made on the
// decoder thread and on whichever thread writes a single picture.

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/base/PixelBuffer.h"
#include "engine/base/PixelBufferPool.h"

namespace orvelo::engine {

// Close enough to full level that a copy would look the same.
inline constexpr float kUnfadedLevel = 0.999F;

class FadeToBlack {
public:
    // A copy of picture at level (1 unchanged, 0 black): the picture itself, retained,
    // for a level of 0.999 and above; empty when the picture is not v210 or no buffer is
    // to be had. Allocates only when the size differs from the last fade.
    RetainedPixelBuffer fadeV210TowardBlack(PixelBuffer& picture, float level);

    // Lets go of the pool and the black picture (at a clip switch or player cleanup).
    void release();

private:
    bool holdPoolFor(int32_t width, int32_t height);

    std::mutex mutex_;
    std::unique_ptr<PixelBufferPool> pool_;
    RetainedPixelBuffer black_;
};

}  // namespace orvelo::engine
