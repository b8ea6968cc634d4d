#pragma once

// The application's handle on one of the engine's pictures, over the engine's C interface:
// it holds a reference of its own and reads the picture's description once, so that the
// preview draws the engine's pixels as they are, without a copy and without a call per row.

#include <cstddef>
#include <cstdint>

#include "engine/player_api.h"

namespace orvelo {

// 10-bit 4:2:2 Y'CbCr, six pixels in four 32-bit little-endian words.
constexpr uint32_t kPixelFormatV210 = PIXEL_FORMAT_V210;
// 32-bit B, G, R, A bytes.
constexpr uint32_t kPixelFormatBGRA = PIXEL_FORMAT_BGRA;
// 8-bit 4:2:2 Y'CbCr as Cb Y0 Cr Y1 bytes.
constexpr uint32_t kPixelFormat2vuy = PIXEL_FORMAT_2VUY;
// 10-bit RGB packed in 32-bit little-endian words.
constexpr uint32_t kPixelFormatL10r = PIXEL_FORMAT_L10R;
// 16-bit R, G, B, A little-endian.
constexpr uint32_t kPixelFormatL64r = PIXEL_FORMAT_L64R;

enum class YCbCrMatrix : int32_t { Unknown = 0, ItuR601 = 1, ItuR709 = 2, ItuR2020 = 3 };

// The part of the picture meant to be seen, centred offsets as the movie carries them.
// A zero width means the whole picture.
struct CleanAperture {
    double width = 0;
    double height = 0;
    double horizontalOffset = 0;
    double verticalOffset = 0;
};

struct PictureAttachments {
    YCbCrMatrix yCbCrMatrix = YCbCrMatrix::Unknown;
    int32_t pixelAspectHorizontal = 1;
    int32_t pixelAspectVertical = 1;
    CleanAperture cleanAperture;
};

class EnginePicture {
public:
    EnginePicture() = default;
    // Takes over a reference the caller already holds, as the C interface hands pictures
    // out (pixel_buffer_create, player_drain_preview_frames); null gives an empty handle.
    static EnginePicture adopt(orvelo_pixel_buffer* handle);

    EnginePicture(const EnginePicture& other);
    EnginePicture(EnginePicture&& other) noexcept;
    EnginePicture& operator=(EnginePicture other) noexcept;
    ~EnginePicture();

    explicit operator bool() const { return handle_ != nullptr; }
    // Two handles on the same picture give the same value.
    orvelo_pixel_buffer* handle() const { return handle_; }

    uint32_t pixelFormat() const { return description_.pixelFormat; }
    int32_t width() const { return description_.width; }
    int32_t height() const { return description_.height; }
    size_t bytesPerRow() const { return description_.bytesPerRow; }
    uint8_t* data() { return description_.data; }
    const uint8_t* data() const { return description_.data; }
    uint8_t* row(int32_t line) { return description_.data + description_.bytesPerRow * size_t(line); }
    const uint8_t* row(int32_t line) const { return description_.data + description_.bytesPerRow * size_t(line); }

    const PictureAttachments& attachments() const { return description_.attachments; }
    // Changes what this handle reports, not the picture: the C interface sets no
    // attachments, so the engine and other handles keep the picture's own.
    void setAttachments(const PictureAttachments& attachments) { description_.attachments = attachments; }

private:
    struct Description {
        uint8_t* data = nullptr;
        uint32_t pixelFormat = 0;
        int32_t width = 0;
        int32_t height = 0;
        size_t bytesPerRow = 0;
        PictureAttachments attachments;
    };

    orvelo_pixel_buffer* handle_ = nullptr;
    Description description_;
};

}  // namespace orvelo
