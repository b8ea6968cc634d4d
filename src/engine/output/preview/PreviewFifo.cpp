/*
 * Keeps a short queue between one producer and one consumer. Each drain stamps the time that later
 * pushes are measured against, so both calls need the same clock.
 */
#include "engine/output/preview/PreviewFifo.h"

namespace orvelo::engine {

void PreviewFifo::push(const RetainedPixelBuffer& picture, double nowSeconds) {
    if (!picture) return;
    // The arriving picture is discarded as well, and none of these count as dropped.
    if (nowSeconds - lastDrainSeconds_ > kUndrainedLimitSeconds) {
        entries_.clear();
        return;
    }
    entries_.pushBack(picture);
    while (entries_.size() > size_t(kMaxEntries)) {
        entries_.popFront();
        dropped_.fetch_add(1, std::memory_order_relaxed);
    }
}

int PreviewFifo::drain(PixelBuffer** out, int max, double nowSeconds) {
    lastDrainSeconds_ = nowSeconds;
    if (max >= 0) {
        while (entries_.size() > size_t(max)) {
            entries_.popFront();
            dropped_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    int moved = 0;
    while (!entries_.empty()) {
        RetainedPixelBuffer picture = entries_.popFront();
        // With a null `out`, each picture is released here yet still counted as moved.
        if (out != nullptr) out[moved] = picture.detach();
        ++moved;
    }
    return moved;
}

}  // namespace orvelo::engine
