#pragma once

// FFmpeg's own messages in the engine's log, and the decoder's complaint caught where the
// engine must give it to the operator (a picture that cannot be decoded says why).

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

}  // namespace orvelo::engine
