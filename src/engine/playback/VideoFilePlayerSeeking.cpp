// Seeking by frame or by time. While a run plays, the decoder thread carries the seek
// out; while stopped, the reader is rebuilt here and the sought frame is shown.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/base/EngineClock.h"
#include "engine/playback/StartNudge.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// 100 checks 10 ms apart make the wait about one second. The last sleep is not followed by another
// check, so callers test pending() again themselves to learn how the wait ended.
constexpr int kDeferredSeekChecks = 100;
constexpr auto kDeferredSeekInterval = std::chrono::milliseconds(10);

// Waits while the decoder has the seek in hand (at most about a second).
void waitForDeferredSeek(const SeekHandoff& seeks, const PlaybackRun& run, bool whileDecoderAlive) {
    for (int check = 0; check < kDeferredSeekChecks; ++check) {
        // With whileDecoderAlive set, the wait also ends as soon as the decoder stops, because
        // nobody is then left to take the request. Without it, only a taken request or the time
        // limit ends the wait.
        if (!seeks.pending() || (whileDecoderAlive && !run.decoderRunning())) return;
        std::this_thread::sleep_for(kDeferredSeekInterval);
    }
}

// A seek needs a loaded clip with its tracks (or a synthetic clip).
bool canSeek(VideoFilePlayer::Impl& p) { return p.media().loaded() && (p.synth().isCurrent() || p.media().hasVideo()); }

}  // namespace

// Takes one of three ways: the request goes to a running decoder, or a run that is only playing
// out is stopped first, or the seek is done here at once. True can also mean that the request is
// still queued, so the picture may change after the return.
bool VideoFilePlayer::seekToFrame(int64_t frame) {
    Impl& p = *impl_;
    log::line("FRAME-SEEK", "========== FRAME SEEK ==========");
    log::line("FRAME-SEEK", log::format("Input frame number: %lld", static_cast<long long>(frame)));
    if (p.lifetime().cleanupInProgress()) {
        log::line("FRAME-SEEK", "Cannot seek: cleanup in progress");
        return false;
    }
    if (!canSeek(p)) {
        log::error("FRAME-SEEK", "Cannot seek: file not loaded or tracks missing");
        return false;
    }
    SeekHandoff& seeks = p.seeks();
    // Raised only once the seek is accepted, so a refused one leaves the generation alone. The
    // start gate is asked about this same generation further down.
    seeks.raiseGeneration();
    const VideoFileInfo info = p.clipInfo().snapshot();
    log::line("FRAME-SEEK", log::format("Clip: %.6f fps, %lld frames, %.6f s", info.frameRate,
                                        static_cast<long long>(info.totalFrames), info.duration));
    // In a clip of 250 frames, 300 becomes 249 and -5 becomes 0. The inner max keeps the upper
    // bound at 0 when the clip reports no frames, since std::clamp needs a low bound that does not
    // exceed the high one.
    const int64_t clamped = std::clamp<int64_t>(frame, 0, std::max<int64_t>(info.totalFrames - 1, 0));
    if (clamped != frame)
        log::line("FRAME-SEEK", log::format("Requested frame %lld clamped to %lld", static_cast<long long>(frame),
                                            static_cast<long long>(clamped)));
    seeks.holdAt(clamped);
    // Keeps the divisions below from dividing by zero: a clip that reports 0 fps is counted at 1
    // fps.
    const double rate = std::max(info.frameRate, 1.0);
    log::line("FRAME-SEEK", log::format("Frame %lld -> %.6f s at %.6f fps", static_cast<long long>(clamped),
                                        double(clamped) / rate, rate));

    if (p.transport().playing() && p.run().decoderRunning()) {
        log::line("FRAME-SEEK", "Deferring seek to playback thread for thread safety");
        // The handoff carries seconds, not a frame number: frame 100 at 25 fps is requested as
        // 4.0.
        seeks.request(double(clamped) / rate);
        // A seek that lands at an armed instant keeps the frames queued after the one on
        // air: they play until the instant, so the output moves on while the reader seeks.
        if (p.startGate().nsLeftBeforeSeekLands(seeks.generation()) == 0) p.frameQueue().drain();
        waitForDeferredSeek(seeks, p.run(), true);
        if (!seeks.pending()) {
            log::line("FRAME-SEEK", "Deferred seek completed successfully");
            return true;
        }
        // The time ran out but the decoder lives: the request stays with it, and this counts as
        // success. Seeking here as well would put two threads on the same reader.
        if (p.run().decoderRunning()) {
            log::line("FRAME-SEEK",
                      "Deferred seek still pending \u2014 decoder busy in decode-walk; leaving request queued");
            return true;
        }
        log::warning("FRAME-SEEK", "Decoder gone; falling back to sync path");
        // Taken back before the seek is done here, so that the same request is not left waiting
        // for a later run.
        seeks.withdraw();
    }
    if (p.transport().playing() && p.run().emitActive()) {
        // The decoder is done and the run only plays out the clip's last frames, which would
        // land after the sought one: the run ends here and the seek lands on the parked clip.
        log::line("FRAME-SEEK", "Run ending at the clip's end; it stops so that the seek lands on the parked clip");
        // The run is halted and its threads are stopped before the reader is touched; the
        // immediate seek below replaces that reader and counts on nobody else using it.
        p.transport().halt();
        p.stopPlaybackThread();
    }
    log::line("FRAME-SEEK", "No active playback, performing immediate seek");
    return p.performSeekToFrameInPlaybackThread(clamped, rate);
}

// Works in seconds and rounds to a frame only when the seek is carried out. Unlike seekToFrame, it
// treats a wait that runs out as a failure.
bool VideoFilePlayer::seekToTime(double seconds) {
    Impl& p = *impl_;
    if (p.lifetime().cleanupInProgress()) {
        log::line("SEEK", "Cannot seek: cleanup in progress");
        return false;
    }
    if (!canSeek(p)) {
        log::error("SEEK", "Cannot seek: file not loaded or tracks missing");
        return false;
    }
    const VideoFileInfo info = p.clipInfo().snapshot();
    // NaN and infinite times become 0 first, since std::clamp would let NaN through. Negative
    // times land on 0 and times past the end on the duration.
    const double target = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(info.duration, 0.0));
    log::line("SEEK", log::format("Request to seek to time: %.3fs (duration: %.3fs)", target, info.duration));
    // The clip's end itself is no frame: a seek there lands on the last frame.
    double landing = target;
    // With 250 frames at 25 fps, 10.0 s rounds to frame 250, which is past the last one, so the
    // landing becomes 249 / 25 = 9.96 s. A target of 9.97 s rounds to 249 and stays as it is.
    if (info.frameRate > 0 && info.totalFrames >= 1 && std::llround(target * info.frameRate) > info.totalFrames - 1)
        landing = double(info.totalFrames - 1) / info.frameRate;

    if (p.transport().playing() && p.run().emitActive()) {
        SeekHandoff& seeks = p.seeks();
        log::line("SEEK", "Deferring seek to playback thread for thread safety");
        seeks.request(landing);
        p.frameQueue().drain();
        waitForDeferredSeek(seeks, p.run(), false);
        if (seeks.pending()) {
            log::warning("SEEK", "Warning: Seek timeout, may not have completed");
            // The caller is told that the seek failed, so the request is given up here instead of
            // being left queued as seekToFrame does.
            seeks.giveUp();
            return false;
        }
        log::line("SEEK", "Deferred seek completed successfully");
        return true;
    }
    log::line("SEEK", "No active playback, performing immediate seek");
    return p.performSeekInPlaybackThread(landing);
}

// Replaces the reader with one opened at the frame, then shows the first picture it gives. It runs
// on the caller's thread, so the playback threads must not be using the reader.
bool VideoFilePlayer::Impl::performSeekToFrameInPlaybackThread(int64_t frame, double fps) {
    // A parked first frame still being shown would race this seek for the reader.
    joinFirstFrameWork();
    // A synthetic clip has no reader to rebuild, so it leaves before the frame rate and duration
    // are looked at.
    if (synth_.isCurrent()) return synthSeekStopped(frame, true);
    log::line("FRAME-THREAD-SEEK", log::format("Performing frame-accurate seek to frame %lld (native fps: %.6f)",
                                               static_cast<long long>(frame), fps));
    if (fps <= 0) {
        log::error("FRAME-THREAD-SEEK", log::format("ERROR: Invalid native frame rate: %.6f", fps));
        return false;
    }
    const double target = double(frame) / fps;
    if (media_.hasReader()) log::line("FRAME-THREAD-SEEK", "Cancelling existing assetReader");
    media_.releaseReader();
    const double duration = clipInfo_.snapshot().duration;
    // The old reader is already gone here, so a refusal leaves the clip without one. A duration of
    // 0 or less skips the test. The start nudge counts too, so a start that only the nudge pushes
    // to the end is refused as well.
    if (duration > 0 && target + startNudge(fps) >= duration) {
        log::line("FRAME-THREAD-SEEK", "Start time beyond asset duration");
        return false;
    }
    if (!media_.recreateReaderAtFrame(frame, false)) {
        log::error("FRAME-THREAD-SEEK", log::format("Failed to start reading: the clip cannot be opened at frame %lld",
                                                    static_cast<long long>(frame)));
        media_.releaseReader();
        return false;
    }
    // The frame the new reader actually starts with may differ from the one asked for. The landing
    // becomes the transport's position, while the requested frame is still what the black cue is
    // matched against.
    const int64_t landing = media_.carriedFrame();
    const double readerStart = media_.readerStartSeconds();
    log::line(
        "FRAME-THREAD-SEEK",
        log::format(
            "Precision: target frame %lld at %.6fs; reader starts at %.6fs (frame %.3f); drift %.3f frames (%.6fs)",
            static_cast<long long>(frame), target, readerStart, readerStart * fps, readerStart * fps - double(frame),
            readerStart - target));
    log::line("FRAME-THREAD-SEEK", log::format("Sending frame %lld at systemTime %.6f", static_cast<long long>(landing),
                                               engineClockSeconds()));
    if (!showFirstSampleAfterSeek(landing, frame)) return false;
    log::line("FRAME-THREAD-SEEK",
              log::format("Frame-accurate seek completed successfully to frame %lld", static_cast<long long>(landing)));
    // Reached only after the picture or black went out; a failed seek leaves the flush note and
    // the drop baseline untouched.
    transport_.forgetOutputFlushedOnPause();
    sink_.resetDropBaseline();
    return true;
}

// The counterpart for times: rounds to the nearest frame, so 1.5 s at 25 fps (37.5) becomes frame
// 38. Without a usable frame rate it logs an error and still seeks, to frame 0.
bool VideoFilePlayer::Impl::performSeekInPlaybackThread(double seconds) {
    joinFirstFrameWork();
    const double rate = clipInfo_.snapshot().frameRate;
    if (synth_.isCurrent()) return synthSeekStopped(rate > 0 ? std::llround(seconds * rate) : 0, false);
    int64_t frame = 0;
    if (rate > 0) {
        frame = std::llround(seconds * rate);
        log::line("DEBUG", log::format("Seeking to frame %lld (from %.6f sec @ %.3f fps)",
                                       static_cast<long long>(frame), seconds, rate));
    } else {
        log::error("THREAD-SEEK", log::format("ERROR: Invalid frame rate: %.6f", rate));
    }
    media_.releaseReader();
    if (!media_.recreateReaderAtFrame(frame, false)) {
        log::error("THREAD-SEEK", log::format("Failed to start reading: the clip cannot be opened at %.3fs", seconds));
        media_.releaseReader();
        return false;
    }
    const int64_t landing = media_.carriedFrame();
    log::line("DEBUG", log::format("Asset reader started at: %.9f seconds", media_.readerStartSeconds()));
    // A seek by time always shows its picture: black cues apply to frame seeks.
    if (!showFirstSampleAfterSeek(landing, BlackCue::kNoFrame)) return false;
    log::line("THREAD-SEEK", log::format("Seek completed successfully to frame %lld", static_cast<long long>(landing)));
    sink_.resetDropBaseline();
    return true;
}

// Shared last step of both stopped seeks: decodes one sample, moves the transport and sends out
// either the picture or black. When nothing can be decoded, the reader is released and the
// transport keeps its old frame.
bool VideoFilePlayer::Impl::showFirstSampleAfterSeek(int64_t landing, int64_t soughtFrame) {
    const std::optional<ReadSample> sample = media_.readNextSample();
    if (!sample || !sample->picture) {
        log::error("SEEK", "The sought frame could not be decoded; the output keeps its picture");
        media_.releaseReader();
        return false;
    }
    // Set before the timecode update below, which works from the transport's current frame.
    transport_.setFrame(landing);
    // The test for a negative frame comes first, so a seek without a sought frame does not use up
    // a waiting black cue.
    const bool black = soughtFrame >= 0 && blackCue_.takeBlackFor(soughtFrame);
    // On a black cue the decoded picture goes neither to the preview nor to the output.
    if (!black) preview_.show(sample->picture);
    updateSinkTimecodeForCurrentFrame();
    if (black)
        cueBlackOnLoadedClip();
    else
        emitFrame(sample->picture, true, 0);
    return true;
}

}  // namespace orvelo::engine
