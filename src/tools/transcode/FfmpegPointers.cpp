/*
 * Turns an FFmpeg error code into text for display.
 */
#include "tools/transcode/FfmpegPointers.h"

namespace orvelo {

QString errorText(int code, const QString& fallback) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // FFmpeg's errors are negative, so 0 and above give the fallback.
    if (code >= 0 || av_strerror(code, text, sizeof text) < 0) return fallback;
    return QString::fromUtf8(text);
}

}  // namespace orvelo
