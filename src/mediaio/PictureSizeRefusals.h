#pragma once

// The picture sizes FFmpeg refuses as more than it can hold, noted where its readers fail
// with a code that names something else (a y4m header of 100000 × 100000 ends the open as
// "Device or resource busy", an AVI's decoder as "width is not set"): only FFmpeg's message
// says that the size was the cause. Shared by the engine and the transcoder, whose texts
// both tell the operator the size and the limit.

#include <cstdarg>
#include <cstdint>
#include <optional>

namespace orvelo {

// The largest side of a square picture FFmpeg's decoders accept (they refuse any picture of
// more than about 268 million pixels with their padding counted).
inline constexpr int kLargestDecodableSide = 16000;

// A picture's size, in pixels, as a file's header claims it.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Where FFmpeg's messages go once a refusal among them has been noted.
using FfmpegMessageSink = void (*)(void* object, int level, const char* format, va_list arguments);

// Sends FFmpeg's messages to `sink` from now on, replacing an earlier sink.
void forwardFfmpegMessages(FfmpegMessageSink sink);

// While it lives, notes the first picture size FFmpeg refuses on this thread. The messages go
// on to the sink as before (FFmpeg's own printing until one is given).
class PictureSizeRefusals {
public:
    PictureSizeRefusals();
    ~PictureSizeRefusals();
    PictureSizeRefusals(const PictureSizeRefusals&) = delete;
    PictureSizeRefusals& operator=(const PictureSizeRefusals&) = delete;

    const std::optional<PictureSize>& first() const { return first_; }

    // Called by FFmpeg's log callback.
    void note(PictureSize size);

private:
    PictureSizeRefusals* outer_;
    std::optional<PictureSize> first_;
};

}  // namespace orvelo
