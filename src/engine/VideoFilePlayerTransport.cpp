// Transport: play, pause, stop, rates, review mode and trims, and starting and stopping
// the decoder and emit threads of a playback run.

#include <algorithm>
#include <chrono>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/BufferMonitor.h"
#include "engine/EmitLoop.h"
#include "engine/MediaProbe.h"
#include "engine/VideoFilePlayer.h"
#include "engine/StartNudge.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int kMinPlaybackRate = 1;
constexpr int kMaxPlaybackRate = 32;
// stopPlaybackThread looks every 2 ms whether the decoder has ended, for at most 100 ms, before it
// cancels the reader.
constexpr auto kDecoderExitPoll = std::chrono::milliseconds(2);
constexpr auto kDecoderExitPatience = std::chrono::milliseconds(100);
constexpr int kStartDropSuppressFrames = 30;
constexpr int kStartDropGraceFrames = 90;
constexpr int kStartDropGraceTolerance = 5;
constexpr int kStartFpsWarmupFrames = 60;
// Passed in place of an audio configuration to read video only; once stored in audioReaderConfig
// it holds for later starts too.
constexpr int32_t kNoAudioConfig = -1;

// The decode formats tried, in order, when a reader will not start.
struct DecodeAttempt {
    uint32_t format;
    bool withAudio;
};
// Three formats are tried with the clip's audio before one is tried without it, so sound is given
// up only as a last resort.
constexpr DecodeAttempt kDecodeEscalation[] = {
    {kPixelFormatL10r, true}, {kPixelFormatL64r, true}, {kPixelFormat2vuy, true}, {kPixelFormatL10r, false}};

// The two failures are handled differently: CreateFailed ends startPlayback at once, while
// StartFailed sends it on to escalateDecodeFormat.
enum class ReaderStart { Started, CreateFailed, StartFailed };

// Builds and starts a reader at `seconds` in `format`; `audioConfig` -1 leaves the
// clip's audio out.
ReaderStart startReaderFor(VideoFilePlayer::Impl& p, uint32_t format, int32_t audioConfig, double seconds,
                                  int& errorCode, bool logResume) {
    // Stays 0 unless the reader itself refuses to start, so a logged code of 0 can also mean that
    // creation or tryReader failed.
    errorCode = 0;
    std::string error;
    auto created = ClipReader::create(p.asset->path(), p.videoTrack->index, format, error);
    if (!created) {
        log::line("PLAYBACK", "ERROR: Failed to create asset reader: " + error);
        return ReaderStart::CreateFailed;
    }
    // A reader that cannot deliver this format (or the clip's audio) refuses to start.
    if (p.tryReader(format, audioConfig) != 0) return ReaderStart::StartFailed;
    const double fps = p.fileInfoSnapshot().frameRate;
    double start = 0;
    // A start at 0 is passed on without the nudge; only a resume further into the clip gets it,
    // and only while the nudged time lies before the clip's end.
    if (seconds > 0) {
        const double nudged = seconds + startNudge(fps);
        if (nudged < p.fileInfoSnapshot().duration) {
            start = nudged;
            if (logResume)
                log::line("PLAYBACK", log::format("Resuming from frame %lld (%.6fs)",
                                                 static_cast<long long>(p.currentFrame.load()), start));
        }
    }
    if (!created->start(start)) {
        errorCode = created->lastErrorCode();
        return ReaderStart::StartFailed;
    }
    // The new reader replaces the member only once it has started, so a failed attempt leaves
    // reader, carriedSample and readerStartSeconds untouched. The lock is the one under which
    // stopPlaybackThread and cleanupReaderOnly cancel the reader. A carried sample came from the
    // previous reader and must not be handed out as part of this one.
    std::lock_guard lock(p.mediaMutex);
    p.reader = std::move(created);
    p.carriedSample.reset();
    p.readerStartSeconds = start;
    return ReaderStart::Started;
}

}  // namespace

// --- Public operations ----------------------------------------------------------

bool VideoFilePlayer::play() {
    Impl& p = *impl_;
    if (!p.fileLoaded) return false;
    // Marked as playing while no decoder runs: the old threads are joined and both flags cleared,
    // so the checks below fall through to a fresh start instead of returning at the playing test.
    if (p.playing && !p.decoderRunning) {
        log::line("PLAY", "Stuck-state detected (isPlaying=true, decoder dead); forcing tear-down before restart");
        p.stopPlaybackThread();
        p.playing = false;
        p.paused = false;
    }
    // Resuming a paused run only clears the flag; the threads, the reader and the queued frames
    // are kept, and startPlayback is not called.
    if (p.paused && p.playing && p.emitThread.active()) {
        p.paused = false;
        return true;
    }
    const int64_t total = p.totalFramesSnapshot();
    // With 100 frames, frame 99 is the end and play returns false, while frame 98 still starts. A
    // total of 0 means the length is not known here, and the test is skipped.
    if (total > 0 && p.currentFrame >= total - 1 && !p.playing) {
        log::line("PLAY", log::format("At end of clip (frame %lld of %lld); play is a no-op. Press Q to rewind.",
                                     static_cast<long long>(p.currentFrame.load()), static_cast<long long>(total)));
        return false;
    }
    if (p.playing) return false;
    return p.startPlayback(false);
}

// Only raises the flag: the threads and the reader stay in place so that play can resume at once.
// Returns false when nothing plays or the run is already paused.
bool VideoFilePlayer::pause() {
    if (!impl_->playing || impl_->paused) return false;
    impl_->paused = true;
    return true;
}

// The flags drop before the threads are joined, and the reader goes only after the joins, when no
// decoder can be using it. The position is reset last, when no thread of the run is left to move
// it. Also returns true when nothing was playing.
bool VideoFilePlayer::stop() {
    impl_->playing = false;
    impl_->paused = false;
    impl_->playbackRate = 1;
    impl_->stopPlaybackThread();
    impl_->cleanupReaderOnly();
    impl_->currentFrame = 0;
    return true;
}

void VideoFilePlayer::setPlaybackRate(int rate) {
    // A rate of 0 or below becomes 1 and a rate of 50 becomes 32, so neither pausing nor reverse
    // play can be asked for here.
    impl_->playbackRate = std::clamp(rate, kMinPlaybackRate, kMaxPlaybackRate);
}

void VideoFilePlayer::setReviewMode(bool enabled) { impl_->reviewMode = enabled; }

void VideoFilePlayer::setLoopRange(int64_t inFrame, int64_t outFrame) {
    impl_->trimIn = inFrame;
    impl_->trimOut = outFrame;
    log::line("TRIM-SET", log::format("in=%lld out=%lld (currentFrame=%lld, isPlaying=%d)", static_cast<long long>(inFrame),
                                     static_cast<long long>(outFrame),
                                     static_cast<long long>(impl_->currentFrame.load()), int(impl_->playing.load())));
}

void VideoFilePlayer::setLooping(bool looping) {
    impl_->looping = looping;
    log::line("LOOP", log::format("Loop mode set to: %s", looping ? "ON" : "OFF"));
}

// --- Starting and stopping a run ------------------------------------------------

void VideoFilePlayer::Impl::cleanupReaderOnly() {
    // Cancels before letting go, both under the mutex that startReaderFor holds while it installs
    // a reader. The carried sample goes with the reader it was read from.
    std::lock_guard lock(mediaMutex);
    if (reader) reader->cancel();
    reader.reset();
    carriedSample.reset();
}

// Starts a run from currentFrame. With useExistingReader the caller must already have a started
// reader in place, and the teardown and reader creation are skipped; otherwise the previous run is
// taken down first and a new reader is built. Every false return comes before the threads are
// started, so a failed call leaves no new run behind.
bool VideoFilePlayer::Impl::startPlayback(bool useExistingReader) {
    log::line("PLAYBACK", log::format("startPlayback called (useExistingReader=%s)", useExistingReader ? "true" : "false"));
    log::line("PLAYBACK", log::format("fileLoaded: %s, asset: %p, videoTrack: %p", fileLoaded ? "true" : "false",
                                     static_cast<const void*>(asset.get()), static_cast<const void*>(videoTrack)));
    log::line("AUDIO", log::format("play start: SDI device audio %s", deviceAudioEnabled ? "ON" : "OFF (silence on the wire)"));
    log::line("PLAYBACK-START", log::format("currentFrame=%lld trimIn=%lld trimOut=%lld shouldLoop=%d",
                                           static_cast<long long>(currentFrame.load()),
                                           static_cast<long long>(trimIn.load()),
                                           static_cast<long long>(trimOut.load()), int(looping.load())));
    if (!fileLoaded) {
        log::line("PLAYBACK", "ERROR: File not loaded");
        return false;
    }
    if (isSynthClip) {
        log::line("PLAYBACK", "ERROR: synth frame is nil");
        return false;
    }
    if (!asset) {
        log::line("PLAYBACK", "ERROR: Asset is nil");
        return false;
    }
    if (!videoTrack) {
        log::line("PLAYBACK", "ERROR: Video track is nil");
        return false;
    }

    if (useExistingReader) {
        log::line("PLAYBACK", log::format("Reusing pre-rolled asset reader (currentFrameNumber=%lld)",
                                         static_cast<long long>(currentFrame.load())));
    } else {
        // The threads of a run that ended by itself are still to be joined, and a
        // parked-frame show still to finish.
        joinFirstFrameWork();
        // The threads must be gone before the reader is dropped below, since the decoder may still
        // be reading from it. The stop flags raised in here and the queue it shuts are set right
        // again further down.
        stopPlaybackThread();
        drainDisplayLag();
        cleanupReaderOnly();
        const VideoFileInfo info = fileInfoSnapshot();
        // Frame 50 at 25 fps gives 2.0 s. Without a known frame rate the reader starts at the
        // beginning.
        const double resumeSeconds =
            currentFrame > 0 && info.frameRate > 0 ? double(currentFrame) / info.frameRate : 0.0;
        int errorCode = 0;
        const ReaderStart started = startReaderFor(*this, decodeFormat, audioReaderConfig, resumeSeconds, errorCode, true);
        if (started == ReaderStart::CreateFailed) return false;
        log::line("PLAYBACK", "Asset reader created successfully");
        log::line("PLAYBACK", "Video output configured");
        // Escalation gets the same resume position, so a clip that starts only in another format
        // still begins at the current frame.
        if (started == ReaderStart::StartFailed && !escalateDecodeFormat(resumeSeconds, errorCode)) return false;
        log::line("PLAYBACK", "Asset reader started successfully");
        if (currentFrame < 1) currentFrame = 0;
    }

    playing = true;
    // The exchange uses the request up, so startPaused affects this one start and not the next.
    paused = startPaused.exchange(false);
    // Cleared after stopPlaybackThread has raised them and before the threads exist; left set,
    // they would tell the new threads to stop at once.
    stopRequested = false;
    decoderStopRequested = false;
    BufferMonitor::shared().runStarted();
    resetSinkDropBaseline();
    suppressSinkDropReporting(kStartDropSuppressFrames);
    armSinkStartupDropGrace(kStartDropGraceFrames, kStartDropGraceTolerance);
    armSinkFpsWarmup(kStartFpsWarmupFrames);

    // Worked out again for each run because the clip may have changed since the depth was set. The
    // reopen undoes the shutdown from stopPlaybackThread and has to come before either thread uses
    // the queue.
    frameQueue.setCapacity(queueCapacityFor(ramBufferDepth));
    frameQueue.reopen();
    {
        // The run takes its sinks and output settings in one go under the sink's lock. Only an AJA
        // or DeckLink sink becomes the pacing device; for others devicePacingSink stays null. Both
        // are plain pointers that do not keep the sink alive, and stopPlaybackThread clears them
        // after its joins.
        std::lock_guard lock(sinkMutex);
        const int kind = sink ? sink->kind() : kSinkKindPreview;
        devicePacingSink = kind == kSinkKindAJA || kind == kSinkKindDeckLink ? deviceSinkLocked() : nullptr;
        fallbackPacingSink = sink.get();
        runOutputRate = outputFormat.fps;
        runFixedOutput = fixedOutputFormat;
    }
    decoderPosition = currentFrame.load();
    // buildSlot stamps every slot of the run with this value, so it has to be set before the
    // decoder thread starts.
    generationAtRunStart = seekGeneration.load();
    // Alive from here, so that a play right after this one is not taken for a stuck run.
    decoderRunning = true;
    decoderThread.start([this] { decoderLoop(); }, PlaybackThreadRole::Decoder);
    emitThread.start([this] { playbackLoop(); }, PlaybackThreadRole::Emit);
    log::line("PLAYBACK", log::format("Decoder + emit threads started (RAM buffer depth=%d)", int(ramBufferDepth)));
    return true;
}

// Walks the table until a reader starts, and that first success decides the format. A failed L10r
// start, for example, leads to L64r, then 2vuy, then L10r without audio. When nothing starts,
// decodeFormat and audioReaderConfig keep their values and false is returned.
bool VideoFilePlayer::Impl::escalateDecodeFormat(double resumeSeconds, int errorCode) {
    const uint32_t failedFormat = decodeFormat;
    log::line("PLAYBACK", log::format("startReading FAILED fmt=%s under=%ld \u2014 escalating decode format",
                                     fourCCText(failedFormat).c_str(), long(errorCode)));
    for (const DecodeAttempt& attempt : kDecodeEscalation) {
        // The format that just failed is not repeated with audio. The last entry is tried even if
        // its format is the same, because leaving the audio out may be what lets the reader start.
        if (attempt.withAudio && attempt.format == failedFormat) continue;
        const int32_t audioConfig = attempt.withAudio ? audioReaderConfig.load() : kNoAudioConfig;
        int attemptError = 0;
        const ReaderStart started = startReaderFor(*this, attempt.format, audioConfig, resumeSeconds, attemptError, false);
        log::line("PLAYBACK", log::format("escalate fmt=%s audio=%d startReading=%d under=%ld",
                                         fourCCText(attempt.format).c_str(), int(attempt.withAudio),
                                         int(started == ReaderStart::Started), long(attemptError)));
        if (started != ReaderStart::Started) continue;
        // Kept in the member, so the next start asks for the working format first and does not go
        // through the table again.
        decodeFormat = attempt.format;
        // Keying needs the BGRA decode that has just been replaced. The exchange limits the
        // message to the case where keying was active.
        if (keyFillActive.exchange(false))
            log::line("KEYFILL", "BGRA decode failed mid-start \u2014 keying disabled for this clip");
        if (attempt.withAudio) {
            log::line("PLAYBACK", log::format("decode escalation SUCCEEDED with fmt=%s (will convert\u2192v210)",
                                             fourCCText(attempt.format).c_str()));
        } else {
            audioReaderConfig = kNoAudioConfig;
            log::line("PLAYBACK", "decode escalation SUCCEEDED video-only (NO AUDIO) \u2014 audio track is the blocker");
        }
        return true;
    }
    log::line("PLAYBACK", "ERROR: all decode-format fallbacks failed; cannot play this clip");
    return false;
}

// Ends a run in a fixed order: raise the flags, wake whoever waits on the queue or the sink, wait
// for the threads, then empty what they shared. It can be called with no run active, as
// startPlayback does before each new run.
void VideoFilePlayer::Impl::stopPlaybackThread() {
    stopRequested = true;
    decoderStopRequested = true;
    // The flags are already up at this point, so a thread released from a queue wait finds the
    // stop request instead of carrying on.
    frameQueue.shutdown();
    if (decoderThread.active() || emitThread.active()) abortSinkWaits();

    const auto patience = std::chrono::steady_clock::now() + kDecoderExitPatience;
    while (decoderThread.active() && std::chrono::steady_clock::now() < patience) std::this_thread::sleep_for(kDecoderExitPoll);
    // Checked again because the loop above also ends when patience runs out. Only a reader still
    // in the Reading state is cancelled.
    if (decoderThread.active()) {
        // A decoder inside a long read: cancelling the reader makes the read give up.
        std::lock_guard lock(mediaMutex);
        if (reader && reader->status() == ClipReader::Status::Reading) reader->cancel();
    }
    // Both joins come before the queue is emptied and the pacing pointers cleared: a running
    // decoder could add frames after the drain, and buildSlot still reads devicePacingSink.
    decoderThread.join();
    emitThread.join();
    frameQueue.drain();
    devicePacingSink = nullptr;
    fallbackPacingSink = nullptr;
}

// Each run builds its own EmitLoop, so nothing held in that object carries over to the next run.
void VideoFilePlayer::Impl::playbackLoop() { EmitLoop(*this).run(); }

}  // namespace orvelo::engine
