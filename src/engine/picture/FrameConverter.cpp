/*
 * Turns pictures of varying size into one v210 raster. configure() builds the pool that convert()
 * draws from, and teardown() returns to the unconfigured state. Public methods take the mutex,
 * while teardownLocked() expects it held, because locking it twice on one thread would be
 * undefined.
 */
#include "engine/picture/FrameConverter.h"

#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPool.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// The pool and scaler report no codes of their own.
constexpr int kNoStatusCode = -1;

}  // namespace

FrameConverter::FrameConverter() = default;

// Defined here because the header only declares PixelBufferPool, and the unique_ptr needs the full
// type to delete it.
FrameConverter::~FrameConverter() = default;

bool FrameConverter::configure(int32_t width, int32_t height) {
    std::lock_guard lock(mutex_);
    if (pool_ && width_ == width && height_ == height) return true;
    // The old pool goes before the new size is checked, so a refused size leaves the converter
    // unconfigured instead of on its former raster.
    teardownLocked();
    if (width < 1 || height < 1) {
        log::error("FrameConverter", log::format("CVPixelBufferPoolCreate failed: %d", kNoStatusCode));
        return false;
    }
    width_ = width;
    height_ = height;
    pool_ = std::make_unique<PixelBufferPool>(kPixelFormatV210, width, height);
    log::line("FrameConverter", log::format("configured for %dx%d UYVY letterbox", width, height));
    return true;
}

RetainedPixelBuffer FrameConverter::convert(const RetainedPixelBuffer& source) {
    if (!source) return {};
    std::lock_guard lock(mutex_);
    // The caller then shares the source buffer and gets no copy of its own. A picture of matching
    // size in another format still goes on to the scaler.
    if (source->width() == width_ && source->height() == height_ && source->pixelFormat() == kPixelFormatV210)
        return source;
    if (!pool_) return {};
    RetainedPixelBuffer out = pool_->acquire();
    if (!out) {
        log::line("FrameConverter", log::format("pool exhausted (cvr=%d)", kNoStatusCode));
        return {};
    }
    if (!scaler_.scaleInto(*source, *out)) {
        log::error("FrameConverter", log::format("VTPixelTransferSessionTransferImage failed: %d", kNoStatusCode));
        return {};
    }
    return out;
}

void FrameConverter::teardown() {
    std::lock_guard lock(mutex_);
    teardownLocked();
}

void FrameConverter::teardownLocked() {
    pool_.reset();
    width_ = 0;
    height_ = 0;
}

int32_t FrameConverter::width() const {
    std::lock_guard lock(mutex_);
    return width_;
}

int32_t FrameConverter::height() const {
    std::lock_guard lock(mutex_);
    return height_;
}

}  // namespace orvelo::engine
