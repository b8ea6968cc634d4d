#pragma once

// FFmpeg's own messages in the engine's log, and the decoder's complaint caught where the
// engine must give it to the operator (a picture that cannot be decoded says why).

#include <cstdint>
#include <optional>
#include <string>

namespace orvelo::engine {

// Routes FFmpeg's errors into the log as "[FFMPEG]" lines; once per process, before the
// first file is opened.
void routeFfmpegLog();

// While it lives, the errors FFmpeg reports on this thread come here instead of the log
// (the decoders' own included, which the log leaves out), and the caller says what they
// mean in one line. Work caught this way must not run on FFmpeg's frame threads, whose
// messages come from threads of their own.
class FfmpegErrorCapture {
public:
    FfmpegErrorCapture();
    ~FfmpegErrorCapture();
    FfmpegErrorCapture(const FfmpegErrorCapture&) = delete;
    FfmpegErrorCapture& operator=(const FfmpegErrorCapture&) = delete;

    // The first message, without FFmpeg's prefixes or line break; empty when none came.
    const std::string& firstError() const { return firstError_; }

    // Called by the route.
    void note(const std::string& message);

private:
    FfmpegErrorCapture* outer_;
    std::string firstError_;
};

// A picture's size, in pixels, as a file's header claims it.
struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// While it lives, notes the first picture size FFmpeg refuses on this thread as more than
// it can hold. FFmpeg's readers then fail with a code that names something else (a y4m
// header of 100000 × 100000 ends the open as "Device or resource busy"); only its message
// says that the size was the cause. The messages still go to the log as before.
class PictureSizeRefusals {
public:
    PictureSizeRefusals();
    ~PictureSizeRefusals();
    PictureSizeRefusals(const PictureSizeRefusals&) = delete;
    PictureSizeRefusals& operator=(const PictureSizeRefusals&) = delete;

    const std::optional<PictureSize>& first() const { return first_; }

    // Called by the route.
    void note(PictureSize size);

private:
    PictureSizeRefusals* outer_;
    std::optional<PictureSize> first_;
};

}  // namespace orvelo::engine
