// Transport: play, pause, stop, rates, review mode and trims, and starting and stopping
// the decoder and emit threads of a playback run.

#include <chrono>
#include <mutex>

#include "engine/playback/EmitLoop.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr auto kDecoderExitPatience = std::chrono::milliseconds(100);
// The run's first frame takes the device's drop count as its baseline: what the device
// did while it held the cued picture is not the play's. Every later drop counts.
constexpr int kStartDropBaselineFrames = 1;
constexpr int kStartFpsWarmupFrames = 60;

}  // namespace

// --- Public operations ----------------------------------------------------------

bool VideoFilePlayer::play() {
    Impl& p = *impl_;
    TransportState& transport = p.transport();
    if (!p.media().loaded()) return false;
    p.reverse().stop();
    if (transport.playing() && !p.run().decoderRunning()) {
        log::line("PLAY", "Stuck-state detected (isPlaying=true, decoder dead); forcing tear-down before restart");
        p.stopPlaybackThread();
        transport.halt();
    }
    if (transport.paused() && transport.playing() && p.run().emitActive()) {
        transport.resume();
        return true;
    }
    const int64_t total = p.clipInfo().totalFrames();
    if (total > 0 && transport.frame() >= total - 1 && !transport.playing()) {
        log::line("PLAY", log::format("At end of clip (frame %lld of %lld); play is a no-op. Press Q to rewind.",
                                      static_cast<long long>(transport.frame()), static_cast<long long>(total)));
        return false;
    }
    if (transport.playing()) return false;
    return p.startPlayback(false);
}

bool VideoFilePlayer::pause() { return impl_->transport().pause(); }

bool VideoFilePlayer::stop() {
    impl_->transport().halt();
    impl_->transport().setRate(1);
    impl_->stopPlaybackThread();
    impl_->media().releaseReader();
    impl_->transport().setFrame(0);
    return true;
}

void VideoFilePlayer::startReverse(int step) { impl_->reverse().start(step); }

void VideoFilePlayer::stopReverse() { impl_->reverse().stop(); }

bool VideoFilePlayer::isReversing() const { return impl_->reverse().running(); }

void VideoFilePlayer::setPlaybackRate(int rate) { impl_->transport().setRate(rate); }

void VideoFilePlayer::setReviewMode(bool enabled) { impl_->transport().setReviewMode(enabled); }

void VideoFilePlayer::setLoopRange(int64_t inFrame, int64_t outFrame) {
    TransportState& transport = impl_->transport();
    {
        std::lock_guard range(transport.playedRangeMutex());
        transport.setTrims(inFrame, outFrame);
        // When the frame the device shows at its next slot already lies past the new OUT,
        // the emit thread may not get to it first: the device gives its queue back at once,
        // and the emit thread writes again what of it lies inside the range. Otherwise the
        // emit thread takes the frames past OUT back itself, right after its wait for the
        // next slot: given back any sooner, the device's queue would run dry before the
        // emit thread refills it, and the output would show a picture twice.
        // A device whose wait for room the emit thread may sit in for several slots (a
        // timeline restarted with copies of its first frame queued) ends that wait, so that
        // the frames past OUT are taken back before the first of them is due.
        const int64_t shownNext = transport.frameShownNext();
        const int64_t writtenLast = transport.frameWrittenLast();
        const bool running = transport.playing() && !transport.paused();
        if (running && shownNext >= 0 && transport.pastTrimOut(shownNext))
            transport.noteFramesGivenBackForOut(impl_->sink().ask(int32_t(0), [](IDeviceSink& device) {
                return device.pacesByFrameQueue() ? device.flushPendingFramesToRewrite() : 0;
            }));
        else if (running && writtenLast >= 0 && transport.pastTrimOut(writtenLast))
            impl_->sink().abortWaits();
        // A decoder waiting for room with a frame now past OUT ends or wraps the clip at once.
        if (transport.playing()) impl_->frameQueue().wakeProducer();
    }
    log::line("TRIM-SET", log::format("in=%lld out=%lld (currentFrame=%lld, isPlaying=%d)",
                                      static_cast<long long>(inFrame), static_cast<long long>(outFrame),
                                      static_cast<long long>(transport.frame()), int(transport.playing())));
}

void VideoFilePlayer::setLooping(bool looping) {
    impl_->transport().setLooping(looping);
    log::line("LOOP", log::format("Loop mode set to: %s", looping ? "ON" : "OFF"));
}

// --- Starting and stopping a run ------------------------------------------------

bool VideoFilePlayer::Impl::startPlayback(bool useExistingReader) {
    log::line("PLAYBACK",
              log::format("startPlayback called (useExistingReader=%s)", useExistingReader ? "true" : "false"));
    log::line("PLAYBACK", media_.stateText());
    log::line("AUDIO", log::format("play start: SDI device audio %s",
                                   sink_.deviceAudioEnabled() ? "ON" : "OFF (silence on the wire)"));
    log::line("PLAYBACK-START",
              log::format("currentFrame=%lld trimIn=%lld trimOut=%lld shouldLoop=%d",
                          static_cast<long long>(transport_.frame()), static_cast<long long>(transport_.trimIn()),
                          static_cast<long long>(transport_.trimOut()), int(transport_.looping())));
    if (!media_.loaded()) {
        log::error("PLAYBACK", "ERROR: File not loaded");
        return false;
    }
    const bool synthetic = synth_.isCurrent();
    if (synthetic && !synth_.picture()) {
        log::error("PLAYBACK", "ERROR: synth frame is nil");
        return false;
    }
    if (!synthetic && !media_.hasAsset()) {
        log::error("PLAYBACK", "ERROR: Asset is nil");
        return false;
    }
    if (!synthetic && !media_.hasVideoTrack()) {
        log::error("PLAYBACK", "ERROR: Video track is nil");
        return false;
    }

    // Played frames and idle pictures never go to the device at the same time.
    idle_.stop();
    if (useExistingReader) {
        log::line("PLAYBACK", log::format("Reusing pre-rolled asset reader (currentFrameNumber=%lld)",
                                          static_cast<long long>(transport_.frame())));
    } else {
        // The threads of a run that ended by itself are still to be joined, and a
        // parked-frame show still to finish.
        joinFirstFrameWork();
        stopPlaybackThread();
        displayLag_.clear();
        monitorAudio_.markFlush();
    }
    // Play from a parked frame goes on with the reader that showed it: no second open.
    const bool parkedReader = !useExistingReader && !synthetic && media_.resumeParkedReader(transport_.frame());
    if (parkedReader)
        log::line("PLAYBACK", log::format("Continuing from the parked asset reader (currentFrameNumber=%lld)",
                                          static_cast<long long>(transport_.frame())));
    else if (!useExistingReader)
        media_.releaseReader();
    // A synthetic clip plays from its picture, without a reader.
    if (!useExistingReader && !synthetic && !parkedReader) {
        const VideoFileInfo info = clipInfo_.snapshot();
        const int64_t frame = transport_.frame();
        const double resumeSeconds = frame > 0 && info.frameRate > 0 ? double(frame) / info.frameRate : 0.0;
        int errorCode = 0;
        const ClipMedia::ReaderStart started =
            media_.startReader(media_.decodeFormat(), media_.audioReaderConfig(), resumeSeconds, errorCode, frame);
        if (started == ClipMedia::ReaderStart::CreateFailed) return false;
        log::line("PLAYBACK", "Asset reader created successfully");
        log::line("PLAYBACK", "Video output configured");
        if (started == ClipMedia::ReaderStart::StartFailed && !media_.escalateDecodeFormat(resumeSeconds, errorCode))
            return false;
        log::line("PLAYBACK", "Asset reader started successfully");
        if (transport_.frame() < 1) transport_.setFrame(0);
    }

    transport_.beginRun();
    bufferMonitor_.runStarted();
    sink_.resetDropBaseline();
    sink_.suppressDropReporting(kStartDropBaselineFrames);
    sink_.armFpsWarmup(kStartFpsWarmupFrames);

    frameQueue_.setCapacity(queueCapacityFor(run_.bufferDepth()));
    frameQueue_.reopen();
    sink_.choosePacingForRun();
    run_.setDecoderPosition(transport_.frame());
    seeks_.startRunGeneration();
    if (synthetic)
        run_.launch([this] { decoderLoopSynth(); }, [this] { playbackLoop(); });
    else
        run_.launch([this] { decoderLoop(); }, [this] { playbackLoop(); });
    log::line("PLAYBACK", log::format("Decoder + emit threads started (RAM buffer depth=%d)", run_.bufferDepth()));
    return true;
}

void VideoFilePlayer::Impl::stopPlaybackThread() {
    // Reverse play writes through the clip's media and the sink: it ends with every run,
    // load and release of the clip.
    reverse_.stop();
    run_.requestStop();
    frameQueue_.shutdown();
    if (run_.decoderActive() || run_.emitActive()) sink_.abortWaits();
    // A decoder inside a long read or re-open: the read gives up without waiting for the
    // media mutex it holds, and the reader is cancelled.
    if (!run_.awaitDecoderExit(kDecoderExitPatience)) {
        media_.giveUpReads();
        media_.cancelReading();
    }
    run_.joinThreads();
    media_.allowReads();
    frameQueue_.drain();
    sink_.clearPacing();
}

void VideoFilePlayer::Impl::playbackLoop() {
    EmitLoop({transport_, run_, frameQueue_, sink_, displayLag_, clipInfo_, media_, preview_, seeks_, nextClip_,
              startGate_, monitorAudio_, bufferMonitor_, blackCue_, *this, writtenFrames_})
        .run();
}

}  // namespace orvelo::engine
