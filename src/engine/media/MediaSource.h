#pragma once

// An opened media file (the engine's "asset"): the demuxer context with its streams
// probed. Opening is bounded in time so that dead media (a stalled network share,
// a pipe nobody writes) fails with a clear message instead of freezing the caller.
// From the first open on, FFmpeg's own error messages join the log as "[FFMPEG]" lines.
// The demuxer reads through MediaIo, never through FFmpeg's file protocol: once open, no
// read of the file waits longer than mediaReadTimeLimit(), a timed call (see
// beginTimedCall) bounds a whole call, and either can be given up from another thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mediaio/PictureSizeRefusals.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace orvelo {
class MediaIo;
}

namespace orvelo::engine {

// Data a reader could not use and read past: packets the demuxer could not make out and
// packets or pictures the decoder could not decode. A damaged stretch of a file costs
// what it holds, not the rest of the clip.
struct UnreadableData {
    int64_t count = 0;
    int firstError = 0;  // the FFmpeg code of the first

    void note(int error) {
        if (count++ == 0) firstError = error;
    }
};

inline constexpr std::chrono::milliseconds kMediaOpenTimeLimit{10000};
// As long as an open may take: a read that waits longer is on media that stopped answering.
inline constexpr std::chrono::milliseconds kMediaReadTimeLimit{10000};

// The time one read may take from now on (tests shorten it); kMediaReadTimeLimit until set.
void setMediaReadTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds mediaReadTimeLimit();

// How far an open looks into the file. A movie's tracks are probed, which decodes a few of
// its pictures; a still is only opened, so that its header can be judged before any of its
// pixels are decoded.
enum class StreamProbe { Full, HeaderOnly };

class MediaSource {
public:
    // Null on failure, with `error` set to a text the operator can act on. The open, and
    // every blocking call on the source, gives up once `*giveUp` is true (null: never).
    static std::unique_ptr<MediaSource> open(const std::string& path, std::string& error,
                                             std::chrono::milliseconds timeLimit = kMediaOpenTimeLimit,
                                             const std::atomic<bool>* giveUp = nullptr,
                                             StreamProbe probe = StreamProbe::Full);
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

    // Every blocking call on the file gives up once `*flag` is true (null: none). Set
    // before the calls start; the flag outlives the source.
    void giveUpWhen(const std::atomic<bool>* flag);
    // The calls between these two give up after mediaReadTimeLimit() in all.
    void beginTimedCall();
    void endTimedCall();
    // The timed call in progress ran out of time.
    bool timedOut() const;
    // A call in progress is told to give up: by the flag or by its time limit.
    bool interruptRequested() const;
    // A read of the file ended without its bytes, given up or out of time. Some demuxers
    // (MPEG transport streams) hand out what they hold and then report a clean end: the
    // caller asks this instead of trusting their result.
    bool readGaveUp() const;
    // The next packet, read past damaged data: a read that fails on what the file holds
    // (not at its end, not on a failing, given-up or timed-out read) while the demuxer
    // moves on through the file is noted in `unreadable` and the next packet is read. A
    // demuxer that fails without moving on gives its failure back.
    int readPacketPastDamage(AVPacket* packet, UnreadableData& unreadable);
    // The line that reports a read that ran out of time: the file and the time waited.
    std::string describeUnansweredRead() const;
    // A picture size the decoders refused as too large while the streams were probed: a track
    // whose probe found no size may have been refused this one.
    const std::optional<PictureSize>& refusedPictureSize() const;
    // What the operator is told about the file when a read got no answer within its deadline:
    // what to check, its drive or the program writing its pipe.
    std::string notRespondingText() const;
    // The file's number for the reader-fault seam (0 when none was installed at open).
    int faultNumber() const { return faultNumber_; }
    // True once: the first reader of the file reads through this source, still at the
    // file's start, instead of opening and probing the file again. Later readers (or one
    // that runs beside it) open their own.
    bool claimForReader() { return !claimedByReader_.exchange(true); }

    struct Interrupt;

private:
    MediaSource(std::string path, AVFormatContext* context, std::unique_ptr<MediaIo> io,
                std::shared_ptr<Interrupt> interrupt, int faultNumber);
    std::string path_;
    AVFormatContext* context_ = nullptr;
    // The I/O asks the interrupt whether to give up, so it goes first; the context,
    // closed by the destructor, goes before both.
    std::shared_ptr<Interrupt> interrupt_;
    std::unique_ptr<MediaIo> io_;
    int faultNumber_ = 0;
    std::atomic<bool> claimedByReader_{false};
};

// Seconds of a stream's own duration; NaN when unknown.
double streamDurationSeconds(const AVStream* stream);

// Text of an FFmpeg error code.
std::string describeAvError(int code);

}  // namespace orvelo::engine
