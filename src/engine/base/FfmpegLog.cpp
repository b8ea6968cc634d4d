#include "engine/base/FfmpegLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "log/Log.h"
#include "mediaio/PictureSizeRefusals.h"

namespace orvelo::engine {

namespace {

thread_local FfmpegErrorCapture* tCapture = nullptr;

// A codec's context: a decoder, one of its frame threads, or the parser a demuxer runs
// over a track's packets.
bool fromCodec(void* object) {
    return object != nullptr && *static_cast<const AVClass* const*>(object) == avcodec_get_class();
}

std::string withoutLineBreaks(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message;
}

// Only errors are kept, since FFmpeg's informational chatter (probe scores, stream notes)
// means nothing to an operator. The codecs' complaints about damaged data are left out of
// the log too: a damaged stretch brings them by the dozen per picture, and the reader
// reports each stretch it reads past in one line of its own.
void forwardFfmpegLog(void* object, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) return;
    if (tCapture != nullptr) {
        char bare[1024];
        std::vsnprintf(bare, sizeof bare, format, arguments);
        tCapture->note(withoutLineBreaks(bare));
        return;
    }
    if (level == AV_LOG_ERROR && fromCodec(object)) return;
    char text[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, text, sizeof text, &printPrefix);
    const std::string message = withoutLineBreaks(text);
    if (!message.empty()) log::line("FFMPEG", message);
}

}  // namespace

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { forwardFfmpegMessages(forwardFfmpegLog); });
}

FfmpegErrorCapture::FfmpegErrorCapture() : outer_(tCapture) {
    routeFfmpegLog();
    tCapture = this;
}

FfmpegErrorCapture::~FfmpegErrorCapture() { tCapture = outer_; }

void FfmpegErrorCapture::note(const std::string& message) {
    if (firstError_.empty()) firstError_ = message;
}

}  // namespace orvelo::engine
