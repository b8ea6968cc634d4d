/*
 * Installs a process-wide FFmpeg callback that formats messages of error level or worse and hands
 * them to the engine's log.
 */
#include "engine/FfmpegLog.h"

#include <cstdarg>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "log/Log.h"

namespace orvelo::engine {

namespace {

void forwardToLog(void* object, int level, const char* format, va_list arguments) {
    // FFmpeg's level numbers fall as severity rises, so fatal and panic messages pass too.
    if (level > AV_LOG_ERROR) return;
    char text[1024];
    int printPrefix = 1;
    // Text beyond 1023 characters is cut off.
    av_log_format_line2(object, level, format, arguments, text, sizeof text, &printPrefix);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    if (!message.empty()) log::line("FFMPEG", message);
}

}  // namespace

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(forwardToLog); });
}

}  // namespace orvelo::engine
