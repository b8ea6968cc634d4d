#include "player/PreviewBandPool.h"

#include <QSemaphore>

namespace orvelo {

namespace {

// Two bands: the UHD preview's goal with a core left to the engine's decoding.
constexpr int kBands = 2;

}  // namespace

PreviewBandPool::PreviewBandPool() {
    helpers_.setMaxThreadCount(kBands - 1);
    // Kept for the renderer's life rather than started again after an idle spell.
    helpers_.setExpiryTimeout(-1);
    bands_.count = kBands;
    bands_.run = [this](int count, const std::function<void(int)>& work) {
        QSemaphore done;
        for (int band = 1; band < count; ++band) {
            helpers_.start([&work, &done, band] {
                work(band);
                done.release();
            });
        }
        work(0);
        done.acquire(count - 1);
    };
}

}  // namespace orvelo
