/*
 * Makes a fade by blending a cached black picture with the source into a pooled buffer. The lock
 * is held from the size check to the end of the blend, since release() or a fade of another size
 * would replace the pool and the black picture in use.
 */
#include "engine/picture/FadeToBlack.h"

#include <algorithm>

#include "engine/base/FourCC.h"
#include "engine/picture/PictureBlack.h"
#include "engine/picture/TransitionBlend.h"

namespace orvelo::engine {

RetainedPixelBuffer FadeToBlack::fadeV210TowardBlack(PixelBuffer& picture, float level) {
    if (level >= kUnfadedLevel) return RetainedPixelBuffer::retaining(&picture);
    if (picture.pixelFormat() != kPixelFormatV210) return {};
    std::lock_guard lock(mutex_);
    if (!holdPoolFor(picture.width(), picture.height())) return {};
    RetainedPixelBuffer faded = pool_->acquire();
    if (!faded) return {};
    // A cross-fade from black to the picture: level is the picture's weight.
    const TransitionParams fromBlack{kTransitionModeCrossFade, std::max(level, 0.0f), kTransitionFromLeft, {}};
    // At level 0.25 the picture weighs a quarter and black the rest; a negative level is clamped
    // to 0.
    if (!TransitionBlend::apply(*black_, picture, *faded, fromBlack)) return {};
    faded->setAttachments(picture.attachments());
    return faded;
}

void FadeToBlack::release() {
    std::lock_guard lock(mutex_);
    black_.reset();
    pool_.reset();
}

bool FadeToBlack::holdPoolFor(int32_t width, int32_t height) {
    // A failed acquire below leaves a pool of the right size without a black picture, so `black_`
    // is tested too and the next call tries again.
    if (pool_ && pool_->width() == width && pool_->height() == height && black_) return true;
    black_.reset();
    pool_ = std::make_unique<PixelBufferPool>(kPixelFormatV210, width, height);
    black_ = pool_->acquire();
    if (!black_) return false;
    fillPixelBufferWithBlack(*black_);
    return true;
}

}  // namespace orvelo::engine
