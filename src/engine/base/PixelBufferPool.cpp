/*
 * Recycles pixel buffers through a mutex-guarded free list. Each buffer handed out holds a shared
 * pointer to the pool's state; its last release moves that pointer out before calling takeBack, so
 * waiting buffers hold none and form no ownership cycle. Closing empties the list and turns later
 * returns into deletes.
 */
#include "engine/base/PixelBufferPool.h"

#include "engine/base/PixelBufferPoolState.h"

namespace orvelo::engine {

namespace {

// Room for the pictures of a default frame queue, display lag and preview queue, so
// that giving one back (on the real-time emit thread too) does not allocate.
constexpr size_t kFreeListReserve = 64;

}  // namespace

PixelBufferPoolState::PixelBufferPoolState(uint32_t pixelFormat, int32_t width, int32_t height)
    : pixelFormat_(pixelFormat), width_(width), height_(height) {
    free_.reserve(kFreeListReserve);
}

PixelBufferPoolState::~PixelBufferPoolState() { close(); }

PixelBuffer* PixelBufferPoolState::take() {
    PixelBuffer* buffer = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            buffer = free_.back();
            free_.pop_back();
        }
    }
    // Allocation runs outside the lock, so a slow one does not hold up a buffer coming back on
    // another thread.
    if (buffer == nullptr) {
        buffer = PixelBuffer::create(pixelFormat_, width_, height_);
        if (buffer == nullptr) return nullptr;
    } else {
        // The count fell to zero in release, and nobody else can reach the buffer yet, so a
        // relaxed store is enough.
        buffer->references_.store(1, std::memory_order_relaxed);
        buffer->attachments_ = PixelBufferAttachments{};
    }
    buffer->pool_ = shared_from_this();
    return buffer;
}

void PixelBufferPoolState::takeBack(const PixelBuffer* buffer) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            free_.push_back(const_cast<PixelBuffer*>(buffer));
            return;
        }
    }
    delete buffer;
}

void PixelBufferPoolState::close() {
    std::vector<PixelBuffer*> waiting;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Swapping the list out keeps the lock short; the buffers are freed after it is dropped.
        waiting.swap(free_);
    }
    for (PixelBuffer* buffer : waiting) delete buffer;
}

size_t PixelBufferPoolState::freeCount() const {
    std::lock_guard lock(mutex_);
    return free_.size();
}

PixelBufferPool::PixelBufferPool(uint32_t pixelFormat, int32_t width, int32_t height)
    : pixelFormat_(pixelFormat), width_(width), height_(height),
      state_(std::make_shared<PixelBufferPoolState>(pixelFormat, width, height)) {}

PixelBufferPool::~PixelBufferPool() { state_->close(); }

RetainedPixelBuffer PixelBufferPool::acquire() { return RetainedPixelBuffer::adopt(state_->take()); }

size_t PixelBufferPool::freeCount() const { return state_->freeCount(); }

}  // namespace orvelo::engine
