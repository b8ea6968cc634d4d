/*
 * Shares one image's work between the calling thread and waiting helper threads. runBands
 * publishes the work under the mutex with a new image number, which wakes the helpers, and draws
 * band 0 itself. Each helper draws its band and counts itself off, and the caller returns once the
 * count is zero.
 */
#include "player/PreviewBandPool.h"

#include <pthread.h>

namespace orvelo {

namespace {

// Two bands: the UHD preview's goal with a core left to the engine's decoding.
constexpr int kBands = 2;

}  // namespace

PreviewBandPool::PreviewBandPool() {
    // Kept for the renderer's life rather than started again for each image.
    for (int band = 1; band < kBands; ++band) helpers_.emplace_back([this, band] { runHelper(band); });
    bands_.count = kBands;
    bands_.run = [this](int count, const std::function<void(int)>& work) { runBands(count, work); };
}

PreviewBandPool::~PreviewBandPool() {
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void PreviewBandPool::runBands(int count, const std::function<void(int)>& work) {
    {
        std::lock_guard guard(mutex_);
        // Only a pointer to the caller's function is kept, which holds because runBands outwaits
        // every helper.
        work_ = &work;
        bandCount_ = count;
        // Helpers without a band in this image count too, since they also report back.
        helpersBusy_ = int(helpers_.size());
        ++image_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock guard(mutex_);
    done_.wait(guard, [this] { return helpersBusy_ == 0; });
    work_ = nullptr;
}

void PreviewBandPool::runHelper(int band) {
    pthread_setname_np(pthread_self(), "ORVELO prevband");
    uint64_t drawn = 0;
    std::unique_lock guard(mutex_);
    while (true) {
        wake_.wait(guard, [&] { return stopping_ || image_ != drawn; });
        if (stopping_) return;
        drawn = image_;
        const std::function<void(int)>* work = work_;
        const bool mine = band < bandCount_;
        // Unlocked while drawing, so that the bands run side by side.
        guard.unlock();
        if (mine) (*work)(band);
        guard.lock();
        if (--helpersBusy_ == 0) done_.notify_one();
    }
}

}  // namespace orvelo
