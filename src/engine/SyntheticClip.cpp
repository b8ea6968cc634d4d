/*
 * Swaps a synthetic clip's pictures, key and rate in and out together under one mutex. install and
 * release both raise the generation, which marks anything made for an earlier one as late.
 * pictures() reads the generation under the same lock as the pictures, so the two belong together.
 */
#include "engine/SyntheticClip.h"

#include <utility>

namespace orvelo::engine {

void SyntheticClip::install(SynthPictures pictures, const std::string& liveKey, double rate) {
    // Outlives the locked block, so the old pictures are let go after the mutex is free.
    SynthPictures previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(pictures_, std::move(pictures));
        liveKey_ = liveKey;
        rate_ = rate;
        live_ = !liveKey.empty();
        current_ = true;
        ++generation_;
    }
}

void SyntheticClip::release() {
    SynthPictures previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(pictures_, {});
        liveKey_.clear();
        rate_ = 0;
        live_ = false;
        current_ = false;
        ++generation_;
    }
}

RetainedPixelBuffer SyntheticClip::picture() const {
    std::lock_guard lock(mutex_);
    return pictures_.v210;
}

SynthPictures SyntheticClip::pictures(int64_t& generation) const {
    std::lock_guard lock(mutex_);
    generation = generation_;
    return {pictures_.v210, pictures_.bgra};
}

double SyntheticClip::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

std::string SyntheticClip::liveKey() const {
    std::lock_guard lock(mutex_);
    return liveKey_;
}

}  // namespace orvelo::engine
