#pragma once

// The engine's reader of a movie's pictures (its "asset reader"): reads through a
// demuxer no other reader uses (for a clip's first reader, the one its load opened),
// decodes the video track from a start time and hands out pictures in one engine pixel
// format. Starting at a time seeks backward to the key frame before it and decodes and
// discards up to the frame that covers the time; where the demuxer lands after the time
// instead (MPEG program and transport streams), it seeks further back until it lands in
// time. A read that gets no answer from the media within mediaReadTimeLimit() fails.
// Damaged data is read past: a packet the demuxer cannot make out or the decoder cannot
// decode costs its picture, and reading goes on to the file's real end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/PixelBuffer.h"
#include "engine/media/MediaSource.h"
#include "engine/media/ReaderFaults.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace orvelo::engine {

class PictureConverter;

// A decoder for one video track's codec, with frame threads; with `slicesWhenIntraOnly`,
// a codec whose every picture is a key frame (ProRes, DNxHR) decodes each picture on
// slice threads instead, so that a picture comes out as soon as its packet went in.
struct VideoDecoderDeleter {
    void operator()(AVCodecContext* context) const;
};
using VideoDecoder = std::unique_ptr<AVCodecContext, VideoDecoderDeleter>;
VideoDecoder openVideoDecoder(const AVCodecParameters& parameters, bool slicesWhenIntraOnly = false);
// Whether a decoder for the track opens at all, tried on one thread: a clip's decode choice
// asks this at a seamless switch, where starting and ending a frame thread per core would
// cost the output tens of milliseconds.
bool videoDecoderOpens(const AVCodecParameters& parameters);

struct ReadSample {
    RetainedPixelBuffer picture;
    double presentationSeconds = 0;  // from the track's start
    // False when the picture carried no timestamp: presentationSeconds is then the read's start.
    bool timestamped = true;
};

class ClipReader {
public:
    enum class Status { Unknown = 0, Reading = 1, Completed = 2, Failed = 3, Cancelled = 4 };

    // Opens the file again for this reader alone; null with `error` set on failure. The
    // open, and every call on the reader, gives up once `*giveUp` is true (null: never).
    static std::unique_ptr<ClipReader> create(const std::string& path, int videoTrackIndex, uint32_t pixelFormat,
                                              std::string& error, const std::atomic<bool>* giveUp = nullptr);
    // As above, but reads through `opened` itself when no reader has claimed it yet, so
    // that a clip's first reader costs no second open and probe of the file.
    static std::unique_ptr<ClipReader> create(const std::shared_ptr<MediaSource>& opened, int videoTrackIndex,
                                              uint32_t pixelFormat, std::string& error,
                                              const std::atomic<bool>* giveUp = nullptr);
    // A reader that starts over often and reads a few pictures from each start (reverse
    // play): an intra-only codec decodes on slice threads (see openVideoDecoder).
    static std::unique_ptr<ClipReader> createForShortReads(const std::string& path, int videoTrackIndex,
                                                           uint32_t pixelFormat, std::string& error,
                                                           const std::atomic<bool>* giveUp = nullptr);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    // Starts reading at `seconds` from the track's start (0: the first frame).
    bool start(double seconds);
    // Starts a started reader again at `seconds`, on the file and decoder it has open
    // (another start for the fault seam): a loop wrap costs a seek instead of an open.
    // False when the reader failed or was cancelled, or cannot seek there; it is then of
    // no further use.
    bool restart(double seconds);
    // As restart(), but pictures are handed out from the key frame decoding began at, so
    // that its whole stretch up to `seconds` is decoded once; that key frame's time comes
    // back (nullopt when restart() would fail).
    std::optional<double> restartAtKeyFrame(double seconds);
    // The next picture, or nullopt at the end of the track, on failure or once cancelled.
    // A read that gives up on the flag leaves the reader cancelled; one that runs out of
    // time leaves it failed.
    std::optional<ReadSample> readNext();
    // Decodes the next picture readNext() would give and lets it go unconverted; false at
    // the end of the track, on failure or once cancelled.
    bool skipNext();
    void cancel();
    // From now on every call on the reader gives up once `*giveUp` is true.
    void giveUpWhen(const std::atomic<bool>* giveUp);
    // The picture converter, with its pool of pictures, passes from a reader to the
    // next of the same clip, so that a rebuild (a loop wrap, a seek) reuses the pictures
    // already made. A converter of another target format is dropped; one of another
    // source layout is replaced at the first picture.
    std::unique_ptr<PictureConverter> takeConverter();
    void reuseConverter(std::unique_ptr<PictureConverter> converter);

    Status status() const { return status_; }
    // The reader failed because a read got no answer within its deadline: the media
    // stopped answering, so opening it again would only wait once more.
    bool ranOutOfTime() const { return status_ == Status::Failed && ranOutOfTime_; }
    uint32_t pixelFormat() const { return pixelFormat_; }
    // Every picture of the track is a key frame.
    bool intraOnly() const;
    // The last FFmpeg error code met (0 when none).
    int lastErrorCode() const { return lastErrorCode_; }
    // The damaged data read past since the last call, which empties it.
    UnreadableData takeUnreadable();

private:
    // A reader on `source`, which no other reader reads.
    static std::unique_ptr<ClipReader> readThrough(std::shared_ptr<MediaSource> source, int videoTrackIndex,
                                                   uint32_t pixelFormat, std::string& error,
                                                   const std::atomic<bool>* giveUp, bool slicesWhenIntraOnly = false);
    ClipReader(std::shared_ptr<MediaSource> source, AVStream* track, VideoDecoder decoder, uint32_t pixelFormat);
    bool receiveNextFrame();
    bool takeHeldFrame();
    // Seeks so that decoding begins at or before `target`; the first picture is held.
    bool seekToLandBy(double target);
    bool seekBackTo(double seconds);
    // Starts at `seconds` once the test seam has had its say; `seekToStart` seeks even
    // for the track's start.
    bool startAt(double seconds, bool seekToStart);
    // The fault the test seam hands this call, after a stall it asked for; an
    // interrupted stall ends the read.
    ReaderFault injectedFault(ReaderCall call, int64_t& callCount);
    // Ends a read that gave up: failed when it ran out of time (logged), else cancelled.
    void endInterruptedRead();
    double secondsOfFrame() const;
    // The decoded frame's timestamp, best effort first; AV_NOPTS_VALUE when it has none.
    int64_t frameTimestamp() const;
    double secondsOf(int64_t timestamp) const;
    double frameDurationSeconds() const;

    std::shared_ptr<MediaSource> source_;
    AVStream* track_ = nullptr;
    VideoDecoder decoder_;
    const uint32_t pixelFormat_;
    std::unique_ptr<PictureConverter> converter_;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    Status status_ = Status::Unknown;
    double startSeconds_ = 0;
    bool draining_ = false;       // the file has no more packets; the decoder is flushed
    bool packetPending_ = false;  // a packet (or the flush) still to be sent
    bool frameHeld_ = false;      // frame_ holds the picture a seek landed on
    int lastErrorCode_ = 0;
    bool ranOutOfTime_ = false;
    UnreadableData unreadable_;
    int failuresSinceSend_ = 0;
    int64_t startCalls_ = 0;
    int64_t readCalls_ = 0;
};

}  // namespace orvelo::engine
