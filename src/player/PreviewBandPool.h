#pragma once

// Helper threads that draw part of each preview image beside the thread that renders it,
// so that a UHD frame's preview costs about half its single-thread time.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "player/PreviewBoxFilter.h"

namespace orvelo {

class PreviewBandPool {
public:
    PreviewBandPool();
    // Waits for the helpers to finish the band they draw.
    ~PreviewBandPool();
    PreviewBandPool(const PreviewBandPool&) = delete;
    PreviewBandPool& operator=(const PreviewBandPool&) = delete;

    // Bands for one image: the calling thread draws the first, the helpers the others.
    // One image at a time.
    const PreviewBands& bands() const { return bands_; }

private:
    void runBands(int count, const std::function<void(int)>& work);
    void runHelper(int band);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* work_ = nullptr;  // the image being drawn, under mutex_
    int bandCount_ = 0;
    uint64_t image_ = 0;  // counts the images drawn, so a helper draws each one once
    int helpersBusy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> helpers_;
    PreviewBands bands_;
};

}  // namespace orvelo
