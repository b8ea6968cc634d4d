// Clip loading: opening a movie as the current clip, choosing the pixel format its
// reader delivers, preparing the output for it, parking a chosen frame on the output,
// and unloading back to the idle picture.

#include <string>
#include <vector>

#include "engine/AudioTrackPlan.h"
#include "engine/MediaProbe.h"
#include "engine/PictureDecodeCheck.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int kDropReportingGraceFrames = 30;

}  // namespace

// --- The public operations -------------------------------------------------------

bool VideoFilePlayer::loadVideoFile(const std::string& path) {
    impl_->transport().setRate(1);
    std::string linkedAudio;
    double stillDuration = 0;
    impl_->pendingLoad().take(linkedAudio, stillDuration);
    return impl_->loadFile(path, linkedAudio, stillDuration);
}

bool VideoFilePlayer::loadMediaFile(const std::string& path, const std::string& linkedAudio, double stillDuration) {
    impl_->pendingLoad().set(linkedAudio, stillDuration);
    return loadVideoFile(path);
}

bool VideoFilePlayer::preloadAndShowFirstFrame(const std::string& path, int64_t startFrame) {
    log::line("FIRST-FRAME", log::format("Attempting to preload and show first frame (startFrame=%lld)",
                                         static_cast<long long>(startFrame)));
    if (!loadVideoFile(path)) {
        log::error("FIRST-FRAME", "ERROR: Failed to load video file");
        return false;
    }
    impl_->startFirstFrameWork(startFrame);
    return true;
}

bool VideoFilePlayer::preloadAndShowMedia(const std::string& path, const std::string& linkedAudio, double stillDuration,
                                          int64_t startFrame) {
    impl_->pendingLoad().set(linkedAudio, stillDuration);
    return preloadAndShowFirstFrame(path, startFrame);
}

bool VideoFilePlayer::awaitFirstFrame() { return impl_->joinFirstFrameWork(); }

bool VideoFilePlayer::unloadFile() { return impl_->unloadFileToIdle(); }

std::string VideoFilePlayer::getLastLoadError() const { return impl_->loadError().text(); }

// --- Loading --------------------------------------------------------------------

bool VideoFilePlayer::Impl::loadFile(const std::string& path, const std::string& linkedAudio, double stillDuration) {
    log::line("LOAD", log::format("VideoFilePlayer loadFile: %s (audio: %s)", path.c_str(),
                                  linkedAudio.empty() ? "-" : linkedAudio.c_str()));
    transport_.halt();
    // A frame number of the clip before means nothing to the new one.
    blackCue_.forgetHeldFrame();
    stopPlaybackThread();
    // A parked frame of the previous clip still being shown finishes first, so that it
    // can never show up over the clip loaded now.
    joinFirstFrameWork();
    sink_.flushPendingFrames();
    media_.release();
    synth_.release();
    monitorAudio_.markFlush();

    if (isLiveSynthKey(path)) return loadSynthClip(path, {}, {}, stillDuration, true);
    if (isStillImagePath(path)) return loadSynthClip(path, path, linkedAudio, stillDuration, false);
    if (isAudioFilePath(path)) return loadSynthClip(path, {}, path, stillDuration, false);

    sink_.clearHoldImage();
    media_.prepareForLoad(linkedAudio);
    transport_.setFrame(0);
    preview_.clear();

    if (path.empty()) {
        log::error("LOAD", "ERROR: Failed to create AVAsset");
        loadError_.set("No file was given to load.");
        return false;
    }
    log::line("LOAD", "Loading asset from URL: file://" + path);
    std::string error;
    // Bounded: dead media fails after 10 s instead of freezing the operator's window.
    auto opened = MediaSource::open(path, error);
    if (!opened) {
        log::error("LOAD", "Asset loading error: " + error);
        log::error("LOAD", "ERROR: Failed to load asset properties");
        loadError_.set(error);
        return false;
    }
    log::line("LOAD", "AVAsset created successfully");
    log::line("LOAD", "Asset properties loaded successfully");
    // A movie none of whose pictures decodes would "play" to its end showing nothing.
    if (const std::vector<AVStream*> tracks = opened->videoTracks(); !tracks.empty()) {
        if (std::string undecodable = undecodablePicturesReason(path, *tracks.front()); !undecodable.empty()) {
            log::line("LOAD", "ERROR: " + undecodable);
            loadError_.set(undecodable);
            return false;
        }
    }

    if (!media_.adopt(std::move(opened))) {
        log::error("LOAD", "ERROR: No video tracks found");
        loadError_.set("\u201c" + fileNameOfPath(path) + "\u201d has no video track to play.");
        return false;
    }

    clipInfo_.store(media_.describe(path), path);
    detectDecodeFormats();
    configureSinkForCurrentClip();
    media_.markLoaded();
    loadError_.set({});
    log::line("LOAD", "File loaded successfully");
    return true;
}

void VideoFilePlayer::Impl::detectDecodeFormats() {
    if (!media_.resetDecodeChoice()) return;
    const bool hasAlpha = clipInfo_.snapshot().hasAlpha;
    const bool keying = hasAlpha && sink_.keyEnabled();
    const bool canKey = keying && sink_.canKeyClip();
    if (keying && !canKey)
        log::warning("KEYFILL",
                     "clip has alpha and keying is enabled, but the attached output can't key \u2014 playing opaque");
    media_.chooseDecodeFormats(canKey, sink_.keyExternal());
    logAudioASBD(media_.audioTracks().empty() ? nullptr : media_.audioTracks().front());
}

// --- The parked first frame -------------------------------------------------------

bool VideoFilePlayer::Impl::extractAndShowFirstFrame(int64_t startFrame) {
    log::line("FIRST-FRAME", log::format("Preparing video for instant playback and showing frame %lld",
                                         static_cast<long long>(startFrame)));
    if (!media_.loaded() || !media_.hasVideo()) {
        log::error("FIRST-FRAME", "ERROR: Video not loaded properly");
        return false;
    }
    log::line("FIRST-FRAME", "Setting up playback pipeline for instant play");
    if (transport_.playing()) {
        // Both threads stop before the reader is replaced: the decoder may be reading it.
        log::line("FIRST-FRAME", "Stopping active playback to prevent reader conflicts");
        stopPlaybackThread();
    }
    // Held throughout: the picture reaches the preview and the sink under it.
    const ClipMedia::Lock mediaLock = media_.lock();
    ClipMedia::ParkedRead parked = media_.readParkedFrame(mediaLock, startFrame);
    if (parked.opensAtStartFrame) transport_.setFrame(startFrame);
    if (parked.loadError) loadError_.set(*parked.loadError);
    if (!parked.sample) return false;
    preview_.show(parked.sample->picture);
    updateSinkTimecodeForCurrentFrame();
    const bool blackout = blackCue_.takeOnNextExtract();
    if (blackout)
        cueBlackOnLoadedClip();
    else
        emitFrame(parked.sample->picture, false, 0);
    log::line("FIRST-FRAME", log::format("First frame emitted to sink (blackout=%s)", blackout ? "yes" : "no"));
    sink_.resetDropBaseline();
    sink_.suppressDropReporting(kDropReportingGraceFrames);
    return true;
}

bool VideoFilePlayer::Impl::unloadFileToIdle() {
    transport_.halt();
    stopPlaybackThread();
    joinFirstFrameWork();
    preview_.clear();
    cleanupNextVideo();
    media_.release();
    synth_.release();
    monitorAudio_.markFlush();
    // Back to the idle picture, in the format the device is in; the preview has none.
    return engageIdleOutput(false);
}

}  // namespace orvelo::engine
