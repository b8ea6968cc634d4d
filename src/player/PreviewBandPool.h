#pragma once

// Helper threads that draw part of each preview image beside the thread that renders it,
// so that a UHD frame's preview costs about half its single-thread time.

#include <QThreadPool>

#include "player/PreviewBoxFilter.h"

namespace orvelo {

class PreviewBandPool {
public:
    PreviewBandPool();
    PreviewBandPool(const PreviewBandPool&) = delete;
    PreviewBandPool& operator=(const PreviewBandPool&) = delete;

    // Bands for one image: the calling thread draws the first, the helpers the others.
    const PreviewBands& bands() const { return bands_; }

private:
    QThreadPool helpers_;
    PreviewBands bands_;
};

}  // namespace orvelo
