#include "engine/base/PixelBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPoolState.h"

namespace orvelo::engine {

namespace {

// Large enough for 8K and beyond, small enough that a row length never overflows.
constexpr int32_t kMaxDimension = 16384;
constexpr size_t kRowAlignment = 64;
// Pictures of this size and above (HD and UHD) are aligned to it and asked into huge pages:
// in 4 KiB pages a fresh UHD picture takes thousands of page faults, which over a cold
// start, while the pool makes its pictures, held the decoder to half its steady rate.
constexpr size_t kHugePageBytes = size_t(2) << 20;

size_t bytesPerPixel(uint32_t pixelFormat) {
    switch (pixelFormat) {
    case kPixelFormatBGRA:
    case kPixelFormatL10r: return 4;
    case kPixelFormat2vuy: return 2;
    case kPixelFormatL64r: return 8;
    default: return 0;
    }
}

size_t alignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

uint8_t* allocatePictureStorage(size_t size) {
    if (size < kHugePageBytes) return static_cast<uint8_t*>(std::aligned_alloc(kRowAlignment, size));
    const size_t rounded = alignUp(size, kHugePageBytes);
    auto* storage = static_cast<uint8_t*>(std::aligned_alloc(kHugePageBytes, rounded));
    // Only advice: where the kernel keeps transparent huge pages off, small pages serve.
    if (storage != nullptr) madvise(storage, rounded, MADV_HUGEPAGE);
    return storage;
}

}  // namespace

void PixelBuffer::AlignedFree::operator()(uint8_t* memory) const { std::free(memory); }

PixelBuffer::PixelBuffer(uint32_t pixelFormat, int32_t width, int32_t height, size_t bytesPerRow, uint8_t* storage)
    : pixelFormat_(pixelFormat), width_(width), height_(height), bytesPerRow_(bytesPerRow), storage_(storage) {}

size_t PixelBuffer::bytesPerRowFor(uint32_t pixelFormat, int32_t width) {
    if (width <= 0 || width > kMaxDimension) return 0;
    if (pixelFormat == kPixelFormatV210) return size_t(width + 47) / 48 * 128;
    const size_t pixelBytes = bytesPerPixel(pixelFormat);
    return pixelBytes == 0 ? 0 : alignUp(pixelBytes * size_t(width), kRowAlignment);
}

bool PixelBuffer::accepts(uint32_t pixelFormat, int32_t width, int32_t height) {
    return bytesPerRowFor(pixelFormat, width) != 0 && height > 0 && height <= kMaxDimension;
}

PixelBuffer* PixelBuffer::create(uint32_t pixelFormat, int32_t width, int32_t height) {
    if (!accepts(pixelFormat, width, height)) return nullptr;
    const size_t bytesPerRow = bytesPerRowFor(pixelFormat, width);
    const size_t size = alignUp(bytesPerRow * size_t(height), kRowAlignment);
    uint8_t* storage = allocatePictureStorage(size);
    if (storage == nullptr) return nullptr;
    return new PixelBuffer(pixelFormat, width, height, bytesPerRow, storage);
}

void PixelBuffer::release() const {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (pool_) {
        std::shared_ptr<PixelBufferPoolState> pool = std::move(pool_);
        pool->takeBack(this);
    } else {
        delete this;
    }
}

RetainedPixelBuffer RetainedPixelBuffer::retaining(PixelBuffer* buffer) {
    if (buffer != nullptr) buffer->retain();
    return RetainedPixelBuffer(buffer);
}

RetainedPixelBuffer& RetainedPixelBuffer::operator=(RetainedPixelBuffer other) noexcept {
    std::swap(buffer_, other.buffer_);
    return *this;
}

void RetainedPixelBuffer::reset() {
    if (buffer_ != nullptr) std::exchange(buffer_, nullptr)->release();
}

PixelBuffer* RetainedPixelBuffer::detach() { return std::exchange(buffer_, nullptr); }

}  // namespace orvelo::engine
