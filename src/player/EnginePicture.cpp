/*
 * Pairs an engine reference with a description that adopt reads once. Copying retains the picture
 * and copies the description, including attachments changed on that handle; moving transfers both
 * and leaves the source empty. Assignment covers both cases through its by-value parameter.
 */
#include "player/EnginePicture.h"

#include <utility>

namespace orvelo {
namespace {

// Matching the known values, instead of casting, turns a tag such as 9 into Unknown.
YCbCrMatrix matrixFrom(int32_t tag) {
    switch (tag) {
    case int32_t(YCbCrMatrix::ItuR601): return YCbCrMatrix::ItuR601;
    case int32_t(YCbCrMatrix::ItuR709): return YCbCrMatrix::ItuR709;
    case int32_t(YCbCrMatrix::ItuR2020): return YCbCrMatrix::ItuR2020;
    default: return YCbCrMatrix::Unknown;
    }
}

PictureAttachments attachmentsOf(const orvelo_pixel_buffer* handle) {
    PictureAttachments attachments;
    attachments.yCbCrMatrix = matrixFrom(pixel_buffer_get_ycbcr_matrix(handle));
    pixel_buffer_get_pixel_aspect_ratio(handle, &attachments.pixelAspectHorizontal, &attachments.pixelAspectVertical);
    CleanAperture& aperture = attachments.cleanAperture;
    if (!pixel_buffer_get_clean_aperture(handle, &aperture.width, &aperture.height, &aperture.horizontalOffset,
                                         &aperture.verticalOffset)) {
        // Clears anything written before the call reported failure, so the zero width again means
        // the whole picture.
        aperture = {};
    }
    return attachments;
}

}  // namespace

EnginePicture EnginePicture::adopt(orvelo_pixel_buffer* handle) {
    EnginePicture picture;
    if (handle == nullptr) return picture;
    picture.handle_ = handle;
    Description& description = picture.description_;
    description.data = pixel_buffer_get_base_address(handle);
    description.pixelFormat = pixel_buffer_get_pixel_format(handle);
    description.width = pixel_buffer_get_width(handle);
    description.height = pixel_buffer_get_height(handle);
    description.bytesPerRow = pixel_buffer_get_bytes_per_row(handle);
    description.attachments = attachmentsOf(handle);
    return picture;
}

EnginePicture::EnginePicture(const EnginePicture& other)
    : handle_(pixel_buffer_retain(other.handle_)), description_(other.description_) {}

EnginePicture::EnginePicture(EnginePicture&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), description_(std::exchange(other.description_, {})) {}

// The argument is already a separate handle, so self-assignment works; after the swap its
// destructor releases the reference held here before.
EnginePicture& EnginePicture::operator=(EnginePicture other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(description_, other.description_);
    return *this;
}

EnginePicture::~EnginePicture() { pixel_buffer_release(handle_); }

}  // namespace orvelo
