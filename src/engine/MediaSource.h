#pragma once

// An opened media file (the engine's "asset"): the demuxer context with its streams
// probed. Opening is bounded in time so that dead media (a stalled network share,
// a pipe nobody writes) fails with a clear message instead of freezing the caller.
// From the first open on, FFmpeg's own error messages join the log as "[FFMPEG]" lines.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVStream;

namespace orvelo::engine {

inline constexpr std::chrono::milliseconds kMediaOpenTimeLimit{10000};

class MediaSource {
public:
    // Null on failure, with `error` set to a text the operator can act on.
    static std::unique_ptr<MediaSource> open(const std::string& path, std::string& error,
                                             std::chrono::milliseconds timeLimit = kMediaOpenTimeLimit);
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    const std::string& path() const { return path_; }
    AVFormatContext* context() const { return context_; }

    // Picture tracks, leaving out cover art attached to audio files.
    std::vector<AVStream*> videoTracks() const;
    std::vector<AVStream*> audioTracks() const;
    // QuickTime timecode ('tmcd') tracks.
    std::vector<AVStream*> timecodeTracks() const;

    // The container's duration in seconds; NaN when the file does not say.
    double durationSeconds() const;

private:
    MediaSource(std::string path, AVFormatContext* context, std::shared_ptr<const void> interruptState);
    std::string path_;
    AVFormatContext* context_ = nullptr;
    std::shared_ptr<const void> interruptState_;
};

// Seconds of a stream's own duration; NaN when unknown.
double streamDurationSeconds(const AVStream* stream);

// Text of an FFmpeg error code.
std::string describeAvError(int code);

}  // namespace orvelo::engine
