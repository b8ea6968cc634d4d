// The C interface: reading, retaining and releasing pictures, and their pools.

#include "engine/api/PlayerApiSupport.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPool.h"

using namespace orvelo::engine;

// Gives C callers reference-counted pictures, and pools of them, as opaque handles. A picture
// comes from pixel_buffer_create or from a pool, is shared through pixel_buffer_retain and given
// back through pixel_buffer_release. The getters accept a null handle and answer it with a neutral
// value. The pool functions that can throw turn exceptions into null handles.
static_assert(PIXEL_FORMAT_V210 == kPixelFormatV210);
// Format codes cross the interface without conversion, so the C constants must equal the engine's;
// a mismatch stops the build here.
static_assert(PIXEL_FORMAT_BGRA == kPixelFormatBGRA);
static_assert(PIXEL_FORMAT_2VUY == kPixelFormat2vuy);
static_assert(PIXEL_FORMAT_L10R == kPixelFormatL10r);
static_assert(PIXEL_FORMAT_L64R == kPixelFormatL64r);

extern "C" {

orvelo_pixel_buffer* pixel_buffer_create(uint32_t pixelFormat, int32_t width, int32_t height) {
    return handleFor(PixelBuffer::create(pixelFormat, width, height));
}

// Returns the handle it was given, so a caller can retain and store in one expression; null passes
// straight through.
orvelo_pixel_buffer* pixel_buffer_retain(orvelo_pixel_buffer* buffer) {
    if (buffer != nullptr) pictureFrom(buffer)->retain();
    return buffer;
}

void pixel_buffer_release(orvelo_pixel_buffer* buffer) {
    if (buffer != nullptr) pictureFrom(buffer)->release();
}

uint32_t pixel_buffer_get_pixel_format(const orvelo_pixel_buffer* buffer) {
    return buffer != nullptr ? pictureFrom(buffer)->pixelFormat() : 0;
}

int32_t pixel_buffer_get_width(const orvelo_pixel_buffer* buffer) {
    return buffer != nullptr ? pictureFrom(buffer)->width() : 0;
}

int32_t pixel_buffer_get_height(const orvelo_pixel_buffer* buffer) {
    return buffer != nullptr ? pictureFrom(buffer)->height() : 0;
}

size_t pixel_buffer_get_bytes_per_row(const orvelo_pixel_buffer* buffer) {
    return buffer != nullptr ? pictureFrom(buffer)->bytesPerRow() : 0;
}

// The pointer is good only while the caller holds a reference. Step from row to row by
// pixel_buffer_get_bytes_per_row, not by a size worked out from the width.
uint8_t* pixel_buffer_get_base_address(orvelo_pixel_buffer* buffer) {
    return buffer != nullptr ? pictureFrom(buffer)->data() : nullptr;
}

int32_t pixel_buffer_get_ycbcr_matrix(const orvelo_pixel_buffer* buffer) {
    return buffer != nullptr ? int32_t(pictureFrom(buffer)->attachments().yCbCrMatrix) : 0;
}

void pixel_buffer_get_pixel_aspect_ratio(const orvelo_pixel_buffer* buffer, int32_t* horizontal, int32_t* vertical) {
    // A null picture is answered with default attachments, so both outputs are written in either
    // case.
    const PixelBufferAttachments attachments =
        buffer != nullptr ? pictureFrom(buffer)->attachments() : PixelBufferAttachments{};
    if (horizontal != nullptr) *horizontal = attachments.pixelAspectHorizontal;
    if (vertical != nullptr) *vertical = attachments.pixelAspectVertical;
}

bool pixel_buffer_get_clean_aperture(const orvelo_pixel_buffer* buffer, double* width, double* height,
                                     double* horizontalOffset, double* verticalOffset) {
    if (buffer == nullptr) return false;
    const CleanAperture& aperture = pictureFrom(buffer)->attachments().cleanAperture;
    // A width of zero or less means that no clean aperture is set. The outputs then stay
    // unwritten, unlike those of the pixel aspect ratio.
    if (aperture.width <= 0) return false;
    if (width != nullptr) *width = aperture.width;
    if (height != nullptr) *height = aperture.height;
    if (horizontalOffset != nullptr) *horizontalOffset = aperture.horizontalOffset;
    if (verticalOffset != nullptr) *verticalOffset = aperture.verticalOffset;
    return true;
}

orvelo_pixel_buffer_pool* pixel_buffer_pool_create(uint32_t pixelFormat, int32_t width, int32_t height) {
    // Refuses a format or size that PixelBuffer doesn't accept before a pool is built for it.
    if (!PixelBuffer::accepts(pixelFormat, width, height)) return nullptr;
    try {
        return reinterpret_cast<orvelo_pixel_buffer_pool*>(new PixelBufferPool(pixelFormat, width, height));
    } catch (...) {
        return nullptr;
    }
}

// Deleting null does nothing, so a failed create needs no check before this call.
void pixel_buffer_pool_destroy(orvelo_pixel_buffer_pool* pool) { delete reinterpret_cast<PixelBufferPool*>(pool); }

orvelo_pixel_buffer* pixel_buffer_pool_acquire(orvelo_pixel_buffer_pool* pool) {
    if (pool == nullptr) return nullptr;
    try {
        // detach() takes the picture out of the temporary holder, which would otherwise release it
        // at the end of this statement. The reference passes to the caller, who gives it back with
        // pixel_buffer_release.
        return handleFor(reinterpret_cast<PixelBufferPool*>(pool)->acquire().detach());
    } catch (...) {
        return nullptr;
    }
}

}  // extern "C"
