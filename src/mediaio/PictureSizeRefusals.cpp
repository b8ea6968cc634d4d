#include "mediaio/PictureSizeRefusals.h"

#include <atomic>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace orvelo {

namespace {

thread_local PictureSizeRefusals* tSizeRefusals = nullptr;

std::atomic<FfmpegMessageSink> gSink{av_log_default_callback};

// The start of both messages of FFmpeg's picture size check ("… is invalid", "… exceeds
// specified max pixel count"), whose first two arguments are the refused width and height.
constexpr const char kSizeCheckPrefix[] = "Picture size %ux%u ";

void noteRefusedSize(const char* format, va_list arguments) {
    if (tSizeRefusals == nullptr || std::strncmp(format, kSizeCheckPrefix, sizeof kSizeCheckPrefix - 1) != 0) return;
    va_list copy;
    va_copy(copy, arguments);
    const unsigned width = va_arg(copy, unsigned);
    const unsigned height = va_arg(copy, unsigned);
    va_end(copy);
    // A zero or negative side is damage, not size.
    if (int(width) > 0 && int(height) > 0) tSizeRefusals->note({width, height});
}

void takeFfmpegMessage(void* object, int level, const char* format, va_list arguments) {
    if (level <= AV_LOG_ERROR) noteRefusedSize(format, arguments);
    gSink.load(std::memory_order_relaxed)(object, level, format, arguments);
}

// FFmpeg has one log callback for the process: installed once, whoever asks first.
void takeFfmpegMessages() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(takeFfmpegMessage); });
}

}  // namespace

void forwardFfmpegMessages(FfmpegMessageSink sink) {
    gSink.store(sink, std::memory_order_relaxed);
    takeFfmpegMessages();
}

PictureSizeRefusals::PictureSizeRefusals() : outer_(tSizeRefusals) {
    takeFfmpegMessages();
    tSizeRefusals = this;
}

PictureSizeRefusals::~PictureSizeRefusals() { tSizeRefusals = outer_; }

void PictureSizeRefusals::note(PictureSize size) {
    if (!first_) first_ = size;
}

}  // namespace orvelo
