/*
 * Swaps the synthetic clip's pictures under one mutex, together with the key, rate and flags that
 * belong to them. Installing, releasing and replacing each advance the generation inside that
 * lock, so a reader of pictures() gets buffers and a generation that match.
 */
#include "engine/playback/SyntheticClip.h"

#include "engine/playback/LiveFrameCache.h"

#include <utility>

namespace orvelo::engine {

bool SyntheticClip::install(SynthPictures pictures, const std::string& liveKey, double rate,
                            const LiveFrameCache* cache) {
    // Declared outside the locked block, so the old buffers are let go only after the mutex is
    // free.
    SynthPictures previous;
    bool fromCache = false;
    {
        std::lock_guard lock(mutex_);
        // Needs a v210 picture, whose size is the one asked of the cache.
        if (cache != nullptr && !liveKey.empty() && pictures.v210)
            fromCache = cache->copy(liveKey, pictures.v210->width(), pictures.v210->height(), pictures);
        previous = std::exchange(pictures_, std::move(pictures));
        liveKey_ = liveKey;
        rate_ = rate;
        live_ = !liveKey.empty();
        current_ = true;
        ++generation_;
    }
    return fromCache;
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

int64_t SyntheticClip::replaceLive(const std::string& key, SynthPictures pictures) {
    // Declared before the lock and so destroyed after it: the replaced buffers are released
    // unlocked.
    SynthPictures previous;
    std::lock_guard lock(mutex_);
    const PixelBuffer* current = pictures_.v210.get();
    // Checked under the lock, so a push for a page that has since been replaced is refused.
    if (!current_ || !live_ || key != liveKey_ || current == nullptr || !pictures.v210 ||
        current->width() != pictures.v210->width() || current->height() != pictures.v210->height())
        return 0;
    previous = std::exchange(pictures_, std::move(pictures));
    return ++generation_;
}

}  // namespace orvelo::engine
