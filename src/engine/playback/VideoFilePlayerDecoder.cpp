// The decoder thread's loop for movie clips: reads pictures from the clip's reader,
// serves seeks, loops and trims, and turns every picture into a queue slot for the
// emit thread. A reader that fails or stalls is rebuilt or retried before the clip is
// given up as ended, so that one bad read never stops a show; one whose read got no
// answer within its deadline ends the clip at once, since a re-open would wait again.
// Across a damaged stretch of the file each picture is numbered by its timestamp: the
// pictures the damage cost leave their numbers out, the sound goes on from the next
// picture's time, and the numbers on the output stay those of the pictures shown up to
// the clip's real end.
// However the run ends short of a stop (the clip's end, a reader given up, a seek or
// loop that cannot land), the emit thread gets the end-of-clip marker: an output left
// without one would freeze on its last picture while the player reports playing.

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/base/EngineClock.h"
#include "engine/media/MediaProbe.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr auto kStallRetryDelay = std::chrono::milliseconds(10);
constexpr int kStallRetries = 100;
constexpr int kFailedReaderRecoveries = 3;
// Damage this many frames after the last belongs to the same stretch, logged once, and
// pictures lost this near damage are numbered past.
constexpr int64_t kDamageStretchFrames = 50;

using Kind = DecodedFrame::Kind;

// Marks the decoder's work on one frame, from its read on, for as long as it lives.
class FrameWork {
public:
    explicit FrameWork(PlaybackRun& run) : run_(run) { run_.noteFrameWorkBegins(engineClockNs()); }
    ~FrameWork() { run_.noteFrameWorkEnds(); }
    FrameWork(const FrameWork&) = delete;
    FrameWork& operator=(const FrameWork&) = delete;

private:
    PlaybackRun& run_;
};

class MovieDecoderRun {
public:
    explicit MovieDecoderRun(VideoFilePlayer::Impl& impl)
        : p_(impl), run_(impl.run()), media_(impl.media()), seeks_(impl.seeks()), transport_(impl.transport()),
          queue_(impl.frameQueue()) {}
    void run();

private:
    enum class Next { Decode, Finish };

    void serveSeekRequest();
    // A seek to `frame` found nothing to show there (data missing from the file): the
    // clip ends on the frame shown, or a looping clip wraps to its IN.
    void seekCannotLand(int64_t frame);
    // The frame a read picture stands for: the decoder position, or, near damage, later
    // when its timestamp says that pictures before it were lost (the sound then goes on
    // from its time); none for a picture the decoder let out after a later one it stamped.
    std::optional<int64_t> numberPicture(const ClipMedia::DecoderRead& read);
    // Notes damage the reader read past before `frame`, with one line per stretch.
    void noteUnreadable(const UnreadableData& unreadable, int64_t frame);
    bool nearDamage(int64_t frame) const;
    // Trim OUT lay among the pictures lost before `position`.
    bool lostPastTrimOut(int64_t position) const;
    Next handlePicture(RetainedPixelBuffer picture, int64_t position);
    Next atTrimOut();
    // `ranOutOfTime`: the reader failed on a read that got no answer within its deadline.
    Next handleEndOfReader(ClipReader::Status status, bool ranOutOfTime);
    // A looping clip wraps to its start (or through its loop window) unless `mayLoop` is false.
    Next endClip(bool cleanEnd, bool mayLoop = true);
    // The clip's sound from the decoder's position on.
    void attachAudio();
    // After a loop window's last frame: true when the pre-rolled IN carries on; otherwise
    // the window is given up and the plain loop wraps at the clip's end.
    bool carryOnThroughLoopWindow();
    // Rebuilds the reader at `frame`; the next frame then carries `kind`.
    bool restartAt(int64_t frame, bool skipExactOpen, Kind kind);
    // Back to `frame` for the loop, the next frame a loop restart. A reader in good order
    // seeks back on the file it has open, so that the wrap costs about what one frame
    // does and the queue carries the output over it; one that failed or stalled (not
    // `readerSound`), or cannot land there, is rebuilt.
    bool wrapTo(int64_t frame, bool readerSound);
    bool rebuildReaderAt(int64_t frame, bool skipExactOpen);
    // The decoder carries on from the reader's carried sample; the next frame carries `kind`.
    void carryOnFromReader(Kind kind);
    // Where `frame` starts in the clip, in seconds.
    double secondsOf(int64_t frame) const;
    bool pushEndMarker();
    int64_t totalFrames() const { return p_.clipInfo().totalFrames(); }

    VideoFilePlayer::Impl& p_;
    PlaybackRun& run_;
    ClipMedia& media_;
    SeekHandoff& seeks_;
    TransportState& transport_;
    DecodedFrameQueue& queue_;
    Kind nextKind_ = Kind::Frame;
    // The clip's information as the frames are built with it, refreshed when it changes.
    VideoFileInfo clip_;
    uint64_t clipRevision_ = 0;
    bool pastCountedEndLogged_ = false;
    // The frame at which damage was last read past (-1: none yet).
    int64_t lastDamageFrame_ = -1;
    // The frame the numbering last jumped to by a picture's timestamp near damage (-1: none).
    int64_t lastStampedJump_ = -1;
    int failedRecoveries_ = 0;
    int stallRetries_ = 0;
    bool endSent_ = false;
};

void MovieDecoderRun::run() {
    log::line("DECODER",
              log::format("decoderLoop starting (cursor=%lld)", static_cast<long long>(run_.decoderPosition())));
    run_.setDecoderRunning(true);
    p_.slotBuilder().startRun(p_.clipInfo().snapshot().frameRate);
    p_.window().close();
    p_.dropLoopPreroll("decoder start");
    p_.clipInfo().refresh(clip_, clipRevision_);
    attachAudio();

    Next next = Next::Decode;
    while (next == Next::Decode) {
        if (run_.decoderStopRequested()) break;
        if (seeks_.pending()) serveSeekRequest();
        if (transport_.paused() && nextKind_ == Kind::Frame) {
            std::this_thread::sleep_for(kPausedPoll);
            continue;
        }
        const FrameWork work(run_);
        ClipMedia::DecoderRead read = media_.readForDecoder();
        if (!read.readerValid) {
            if (!run_.decoderStopRequested()) log::error("DECODER", "reader invalid \u2014 ending the clip");
            break;
        }
        if (!read.sample) {
            if (run_.decoderStopRequested()) break;
            noteUnreadable(read.unreadable, run_.decoderPosition());
            next = handleEndOfReader(read.status, read.ranOutOfTime);
            continue;
        }
        // The picture a recovery carried proves only the re-open; the reader itself has
        // to deliver before the recoveries count from zero again, so that a reader that
        // fails after every re-open ends the clip instead of crawling on frame by frame.
        if (!read.fromCarry) failedRecoveries_ = 0;
        stallRetries_ = 0;
        // A sample without a picture carries nothing to show.
        if (!read.sample->picture) continue;
        const std::optional<int64_t> position = numberPicture(read);
        if (!position) continue;
        next = lostPastTrimOut(*position) ? atTrimOut() : handlePicture(std::move(read.sample->picture), *position);
    }

    if (!endSent_ && !run_.decoderStopRequested()) pushEndMarker();
    p_.abandonWindowAtTeardown();
    p_.programmeAudio().releaseAudioOutput();
    media_.dropCarriedSample();
    run_.setDecoderRunning(false);
    log::line("DECODER", "decoderLoop finished");
}

void MovieDecoderRun::serveSeekRequest() {
    // Taken, not just read: a newer request that arrives while the reader is rebuilt
    // stays pending for the next turn instead of being erased.
    const double target = seeks_.takeTarget();
    if (target >= 0) {
        if (p_.window().isOpen()) p_.cancelFadeAndRewind("seek");
        // A seek that lands at an armed instant leaves the queued frames to play until then
        // (the emit thread drops those left at the instant), and the frame on air published.
        const bool landsAtInstant = p_.startGate().nsLeftBeforeSeekLands(seeks_.generation()) > 0;
        if (!landsAtInstant) queue_.drain();
        const double fps = p_.clipInfo().snapshot().frameRate;
        const int64_t frame = fps > 0 ? std::llround(target * fps) : 0;
        if (restartAt(frame, false, Kind::AfterSeek)) {
            if (!landsAtInstant) transport_.setFrame(run_.decoderPosition());
            seeks_.startRunGeneration();
        } else if (!run_.decoderStopRequested()) {
            seekCannotLand(frame);
        }
    }
    seeks_.settle();
}

void MovieDecoderRun::seekCannotLand(int64_t frame) {
    // Nothing landed: the published frame is not held for the sought one.
    seeks_.holdAt(-1);
    const bool looping = transport_.looping();
    const int64_t loopIn = std::max<int64_t>(transport_.trimIn(), 0);
    log::line("DECODER",
              looping
                  ? log::format("seek to frame %lld of \u201c%s\u201d cannot be read there \u2014 looping to "
                                "IN=%lld",
                                static_cast<long long>(frame), clip_.filename.c_str(), static_cast<long long>(loopIn))
                  : log::format("seek to frame %lld of \u201c%s\u201d cannot be read there \u2014 ending the "
                                "clip on the frame shown",
                                static_cast<long long>(frame), clip_.filename.c_str()));
    if (looping && wrapTo(loopIn, false)) {
        seeks_.startRunGeneration();
        return;
    }
    // No reader is left: the next read ends the run, which sends the end-of-clip marker.
}

std::optional<int64_t> MovieDecoderRun::numberPicture(const ClipMedia::DecoderRead& read) {
    const int64_t expected = run_.decoderPosition();
    noteUnreadable(read.unreadable, expected);
    // A carried picture stands for the frame its reader was opened at.
    if (read.fromCarry || clip_.frameRate <= 0 || !read.sample->timestamped) return expected;
    const int64_t stamped = std::llround(read.sample->presentationSeconds * clip_.frameRate);
    // Away from damage the count stands, so that a file of uneven timestamps plays its
    // sound whole; pictures with repeated timestamps go on from the last.
    if (!nearDamage(expected)) return expected;
    // Past damage the decoder may let out, after a picture stamped later, pictures it
    // concealed or held back: counted on, they would show under the numbers (and with the
    // sound) of the frames that follow, and the count would run past the clip's end.
    if (lastStampedJump_ >= 0 && expected > lastStampedJump_ && stamped <= lastStampedJump_) return std::nullopt;
    if (stamped <= expected) return expected;
    // What the damage cost the sound is not known either: it goes on from this picture.
    p_.rewindAudioTo(secondsOf(stamped));
    lastStampedJump_ = stamped;
    return stamped;
}

void MovieDecoderRun::noteUnreadable(const UnreadableData& unreadable, int64_t frame) {
    if (unreadable.count == 0) return;
    const bool sameStretch = nearDamage(frame);
    lastDamageFrame_ = frame;
    if (sameStretch) return;
    log::warning("DECODER",
                 log::format("unreadable data in \u201c%s\u201d at frame %lld (%s) \u2014 skipped, playing on",
                             clip_.filename.c_str(), static_cast<long long>(frame),
                             describeAvError(unreadable.firstError).c_str()));
}

bool MovieDecoderRun::nearDamage(int64_t frame) const {
    return lastDamageFrame_ >= 0 && std::llabs(frame - lastDamageFrame_) <= kDamageStretchFrames;
}

bool MovieDecoderRun::lostPastTrimOut(int64_t position) const {
    const int64_t trimOut = transport_.trimOut();
    return trimOut >= 1 && position >= trimOut && position > run_.decoderPosition();
}

MovieDecoderRun::Next MovieDecoderRun::handlePicture(RetainedPixelBuffer picture, int64_t position) {
    run_.setDecoderPosition(position);
    const int64_t total = totalFrames();
    if (!pastCountedEndLogged_ && total > 0 && position >= total) {
        pastCountedEndLogged_ = true;
        log::line("DECODER", log::format("frame past the counted end: cursor=%lld total=%lld trimOut=%lld (reader "
                                         "delivered more samples than counted)",
                                         static_cast<long long>(position), static_cast<long long>(total),
                                         static_cast<long long>(transport_.trimOut())));
    }

    p_.clipInfo().refresh(clip_, clipRevision_);
    // The first frame after a seek or a loop restart shows as it is, unless a window runs.
    const VideoFilePlayer::Impl::QueuedFrame queued =
        p_.queueDecodedFrame(picture, position, clip_, nextKind_, nextKind_ == Kind::Frame);
    nextKind_ = Kind::Frame;
    if (queued.pastTrimOut) return atTrimOut();
    if (!queued.pushed) return Next::Finish;
    run_.setDecoderPosition(position + 1);
    if (queued.windowDone) {
        // The window showed the clip's last frames: it ends here, or wraps through its IN.
        if (!queued.loopWindow) {
            pushEndMarker();
            return Next::Finish;
        }
        if (carryOnThroughLoopWindow()) return Next::Decode;
    }

    const int64_t trimOut = transport_.trimOut();
    if (trimOut < 1 || position + 1 < trimOut) return Next::Decode;
    return atTrimOut();
}

MovieDecoderRun::Next MovieDecoderRun::atTrimOut() {
    if (!transport_.looping() || run_.decoderStopRequested()) {
        pushEndMarker();
        return Next::Finish;
    }
    if (p_.window().isOpen()) p_.cancelFadeAndRewind("loop wrap");
    const int64_t loopIn = std::max<int64_t>(transport_.trimIn(), 0);
    log::line("DECODER", log::format("trim-OUT reached, looping to IN=%lld", static_cast<long long>(loopIn)));
    if (wrapTo(loopIn, true)) return Next::Decode;
    log::error("DECODER", "trim-OUT loop recreate failed; exiting");
    return Next::Finish;
}

MovieDecoderRun::Next MovieDecoderRun::handleEndOfReader(ClipReader::Status status, bool ranOutOfTime) {
    const int64_t position = run_.decoderPosition();
    if (status == ClipReader::Status::Failed) {
        if (ranOutOfTime) {
            // Media that let a read wait out its deadline would let a re-open wait as long
            // again while the output stands on a frozen picture: the clip ends now.
            log::error("DECODER", log::format("\u201c%s\u201d is not responding at frame %lld \u2014 ending the clip "
                                              "without re-opening it",
                                              clip_.filename.c_str(), static_cast<long long>(position)));
            return endClip(false, false);
        }
        if (failedRecoveries_ < kFailedReaderRecoveries) {
            const int attempt = ++failedRecoveries_;
            if (restartAt(position, true, nextKind_)) {
                transport_.setFrame(run_.decoderPosition());
                log::warning("DECODER",
                             log::format("reader Failed at frame %lld \u2014 recovered at frame %lld (attempt %d)",
                                         static_cast<long long>(position),
                                         static_cast<long long>(run_.decoderPosition()), attempt));
                return Next::Decode;
            }
        }
        log::error("DECODER", log::format("unrecoverable decode failure at frame %lld \u2014 treating as end of clip",
                                          static_cast<long long>(position)));
        return endClip(false);
    }
    if (status == ClipReader::Status::Completed) return endClip(true);

    const int64_t total = totalFrames();
    if (total > 0 && position >= total) {
        log::line("DECODER",
                  log::format("reader stuck at status %ld, last frame already delivered (cursor %lld/%lld) \u2014 end "
                              "of clip (seamless)",
                              long(status), static_cast<long long>(position), static_cast<long long>(total)));
        return endClip(false);
    }
    if (stallRetries_ < kStallRetries) {
        ++stallRetries_;
        log::line("DECODER", log::format("nil sample, reader status %ld \u2014 seek/swap in flight, retrying (%d/%d)",
                                         long(status), stallRetries_, kStallRetries));
        std::this_thread::sleep_for(kStallRetryDelay);
        return Next::Decode;
    }
    log::line("DECODER", log::format("nil sample stuck at status %ld for %d retries \u2014 treating as end of clip",
                                     long(status), kStallRetries + 1));
    return endClip(false);
}

MovieDecoderRun::Next MovieDecoderRun::endClip(bool cleanEnd, bool mayLoop) {
    // The reader ran out inside a window: the next clip is credited with what it showed.
    if (p_.window().isOpen()) {
        const bool loopWindow = p_.window().loopWindow();
        p_.finishFadeWindow();
        if (loopWindow && mayLoop && carryOnThroughLoopWindow()) return Next::Decode;
    }
    const int64_t position = run_.decoderPosition();
    if (!mayLoop || !transport_.looping() || run_.decoderStopRequested()) {
        VideoFileInfo info = p_.clipInfo().snapshot();
        log::line("DECODER", log::format("reader ended: cursor=%lld total=%lld%s", static_cast<long long>(position),
                                         static_cast<long long>(info.totalFrames),
                                         cleanEnd ? "" : " (not a clean end: failed or stuck reader)"));
        if (cleanEnd && position > 0 && position < info.totalFrames) {
            log::line("DECODER",
                      log::format("EOF reconciliation: metadata said %lld frames, decoder delivered %lld \u2014 "
                                  "clamping totalFrames to actual.",
                                  static_cast<long long>(info.totalFrames), static_cast<long long>(position)));
            info.totalFrames = position;
            // The reported length is what could be played, so the time left ends with it.
            if (info.frameRate > 0) info.duration = double(position) / info.frameRate;
            info.fileInfoVersion = generateUUID();
            p_.clipInfo().update(info);
        }
        pushEndMarker();
        return Next::Finish;
    }
    log::line("DECODER", "EOF \u2014 restarting for LOOP");
    if (wrapTo(0, cleanEnd)) return Next::Decode;
    log::error("DECODER", "LOOP restart failed; exiting");
    return Next::Finish;
}

bool MovieDecoderRun::carryOnThroughLoopWindow() {
    const std::optional<int64_t> carryOn = p_.carryOnThroughLoopWindow();
    if (!carryOn) return false;
    run_.setDecoderPosition(*carryOn);
    pastCountedEndLogged_ = false;
    attachAudio();
    return true;
}

bool MovieDecoderRun::restartAt(int64_t frame, bool skipExactOpen, Kind kind) {
    if (!rebuildReaderAt(frame, skipExactOpen)) return false;
    carryOnFromReader(kind);
    attachAudio();
    return true;
}

bool MovieDecoderRun::wrapTo(int64_t frame, bool readerSound) {
    const bool rewound = readerSound && media_.rewindReaderToFrame(frame);
    if (!rewound && !rebuildReaderAt(frame, false)) return false;
    // The sound seeks back on its own open too, whichever way the pictures went.
    p_.rewindAudioTo(secondsOf(media_.carriedFrame()));
    carryOnFromReader(Kind::LoopRestart);
    return true;
}

bool MovieDecoderRun::rebuildReaderAt(int64_t frame, bool skipExactOpen) {
    return media_.recreateReaderAtFrame(frame, skipExactOpen, [this] { return run_.decoderStopRequested(); });
}

void MovieDecoderRun::carryOnFromReader(Kind kind) {
    run_.setDecoderPosition(media_.carriedFrame());
    nextKind_ = kind;
    pastCountedEndLogged_ = false;
}

double MovieDecoderRun::secondsOf(int64_t frame) const {
    const double rate = clip_.frameRate;
    return rate > 0 ? double(frame) / rate : 0.0;
}

void MovieDecoderRun::attachAudio() { p_.attachAudioAt(secondsOf(run_.decoderPosition())); }

bool MovieDecoderRun::pushEndMarker() {
    endSent_ = true;
    return queue_.push(
        DecodedFrame::endMarker(p_.nextClip().nextClipPreRolled() ? Kind::EndWithNextClip : Kind::EndOfClip));
}

}  // namespace

void VideoFilePlayer::Impl::decoderLoop() { MovieDecoderRun(*this).run(); }

}  // namespace orvelo::engine
