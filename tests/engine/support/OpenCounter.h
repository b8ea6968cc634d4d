#pragma once

// Counts the media files the engine opens while it lives, through the reader layer's
// fault seam (a rule that hands out no fault). One at a time, like the seam itself.

#include <atomic>
#include <memory>

#include "engine/media/ReaderFaults.h"

namespace orvelo::engine::test {

class OpenCounter {
public:
    OpenCounter();
    // Opens since the counter was made or last reset.
    int opens() const { return opens_->load(); }
    void reset() { opens_->store(0); }

private:
    std::shared_ptr<std::atomic<int>> opens_ = std::make_shared<std::atomic<int>>(0);
    ScopedReaderFaults seam_;
};

}  // namespace orvelo::engine::test
