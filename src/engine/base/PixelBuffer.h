#pragma once

// The engine's picture: one reference-counted block of pixels with its format, raster
// and the colour attachments the output needs. Decoders fill them, the frame queue,
// preview and sinks share them by reference, and pools hand the memory out again
// instead of allocating per frame.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvelo::engine {

enum class YCbCrMatrix : int32_t { Unknown = 0, ItuR601 = 1, ItuR709 = 2, ItuR2020 = 3 };

// The part of the picture meant to be seen, centred offsets as the movie carries them.
// A zero width means the whole picture.
struct CleanAperture {
    double width = 0;
    double height = 0;
    double horizontalOffset = 0;
    double verticalOffset = 0;
};

struct PixelBufferAttachments {
    YCbCrMatrix yCbCrMatrix = YCbCrMatrix::Unknown;
    int32_t pixelAspectHorizontal = 1;
    int32_t pixelAspectVertical = 1;
    CleanAperture cleanAperture;
};

class PixelBufferPoolState;

class PixelBuffer {
public:
    // A buffer of its own (not pooled) with one reference, or null for an unknown
    // format or a raster that is empty or too large. Pixel contents start undefined.
    static PixelBuffer* create(uint32_t pixelFormat, int32_t width, int32_t height);
    // Whether `create` accepts the format and raster (it may still run out of memory).
    static bool accepts(uint32_t pixelFormat, int32_t width, int32_t height);

    // Row length for the format: v210 rows hold whole groups of 48 pixels (128 bytes),
    // other formats are padded to 64 bytes. 0 for an unknown format or width.
    static size_t bytesPerRowFor(uint32_t pixelFormat, int32_t width);

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    void retain() const { references_.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees the buffer or returns it to its pool.
    void release() const;

    uint32_t pixelFormat() const { return pixelFormat_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    size_t dataSize() const { return bytesPerRow_ * size_t(height_); }
    uint8_t* data() { return storage_.get(); }
    const uint8_t* data() const { return storage_.get(); }
    uint8_t* row(int32_t line) { return storage_.get() + bytesPerRow_ * size_t(line); }
    const uint8_t* row(int32_t line) const { return storage_.get() + bytesPerRow_ * size_t(line); }

    const PixelBufferAttachments& attachments() const { return attachments_; }
    void setAttachments(const PixelBufferAttachments& attachments) { attachments_ = attachments; }

private:
    friend class PixelBufferPoolState;
    struct AlignedFree {
        void operator()(uint8_t* memory) const;
    };

    PixelBuffer(uint32_t pixelFormat, int32_t width, int32_t height, size_t bytesPerRow, uint8_t* storage);
    ~PixelBuffer() = default;

    const uint32_t pixelFormat_;
    const int32_t width_;
    const int32_t height_;
    const size_t bytesPerRow_;
    std::unique_ptr<uint8_t, AlignedFree> storage_;
    PixelBufferAttachments attachments_;
    mutable std::atomic<int32_t> references_{1};
    // Set while the buffer is handed out by a pool; the pool takes it back at zero.
    mutable std::shared_ptr<PixelBufferPoolState> pool_;
};

// Owns one reference to a picture, so that C++ code never balances retains by hand.
class RetainedPixelBuffer {
public:
    RetainedPixelBuffer() = default;
    // Takes over a reference the caller already holds.
    static RetainedPixelBuffer adopt(PixelBuffer* buffer) { return RetainedPixelBuffer(buffer); }
    // Adds a reference of its own.
    static RetainedPixelBuffer retaining(PixelBuffer* buffer);

    RetainedPixelBuffer(const RetainedPixelBuffer& other) : RetainedPixelBuffer(retaining(other.buffer_)) {}
    RetainedPixelBuffer(RetainedPixelBuffer&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }
    RetainedPixelBuffer& operator=(RetainedPixelBuffer other) noexcept;
    ~RetainedPixelBuffer() { reset(); }

    PixelBuffer* get() const { return buffer_; }
    PixelBuffer* operator->() const { return buffer_; }
    PixelBuffer& operator*() const { return *buffer_; }
    explicit operator bool() const { return buffer_ != nullptr; }
    void reset();
    // Gives the reference to the caller (used where a picture leaves through the C interface).
    PixelBuffer* detach();

private:
    explicit RetainedPixelBuffer(PixelBuffer* buffer) : buffer_(buffer) {}
    PixelBuffer* buffer_ = nullptr;
};

}  // namespace orvelo::engine
