/*
 * Works out a clip's average bitrate from its file size and the duration FFmpeg finds, with 0 for
 * a failure in either.
 */
#include "ClipBitrate.h"

#include <filesystem>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
}

namespace orvelo::bench {

namespace {

double durationSeconds(const std::string& path) {
    AVFormatContext* context = nullptr;
    // A failed open frees the context itself, so nothing is left to close.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return 0;
    // Most containers state their duration in the header; the rest are measured.
    if (context->duration == AV_NOPTS_VALUE) avformat_find_stream_info(context, nullptr);
    const double seconds = context->duration == AV_NOPTS_VALUE ? 0 : double(context->duration) / AV_TIME_BASE;
    avformat_close_input(&context);
    return seconds;
}

}  // namespace

double clipMegabitsPerSecond(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    const double seconds = error ? 0 : durationSeconds(path);
    // The whole file counts, audio and container included: 5,000,000 bytes over 4 s give 10. The
    // test also keeps a zero duration out of the division.
    return seconds > 0 ? double(bytes) * 8 / seconds / 1e6 : 0;
}

void reportClipBitrate(benchmark::State& state, const std::string& path, const std::string& counter) {
    state.counters[counter] = clipMegabitsPerSecond(path);
}

}  // namespace orvelo::bench
