// Clip loading: opening a movie as the current clip, choosing the pixel format its
// reader delivers, preparing the output for it, parking a chosen frame on the output,
// and unloading back to the idle picture. A new clip is opened and checked before the one
// on air is let go, so that a load that fails leaves the output as it was.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/AudioTrackPlan.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/PictureDecodeCheck.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int kDropReportingGraceFrames = 30;

// The movie at `path`, opened, with a video track whose pictures decode; empty otherwise,
// with the reason for the operator in `error`.
std::unique_ptr<MediaSource> openPlayableMovie(const std::string& path, std::string& error) {
    if (path.empty()) {
        log::error("LOAD", "ERROR: Failed to create AVAsset");
        error = "No file was given to load.";
        return nullptr;
    }
    log::line("LOAD", "Loading asset from URL: file://" + path);
    // Bounded: dead media fails after 10 s instead of freezing the operator's window.
    std::unique_ptr<MediaSource> opened = MediaSource::open(path, error);
    if (!opened) {
        log::error("LOAD", "Asset loading error: " + error);
        log::error("LOAD", "ERROR: Failed to load asset properties");
        return nullptr;
    }
    log::line("LOAD", "AVAsset created successfully");
    log::line("LOAD", "Asset properties loaded successfully");
    const std::vector<AVStream*> tracks = opened->videoTracks();
    if (tracks.empty()) {
        log::error("LOAD", "ERROR: No video tracks found");
        error = "\u201c" + fileNameOfPath(path) + "\u201d has no video track to play.";
        return nullptr;
    }
    // A movie none of whose pictures decodes would "play" to its end showing nothing.
    if (std::string undecodable = undecodablePicturesReason(path, *tracks.front()); !undecodable.empty()) {
        log::line("LOAD", "ERROR: " + undecodable);
        error = std::move(undecodable);
        return nullptr;
    }
    return opened;
}

}  // namespace

// --- The public operations -------------------------------------------------------

bool VideoFilePlayer::loadVideoFile(const std::string& path) {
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

bool VideoFilePlayer::awaitFirstFrame() { return impl_->awaitFirstFrameWork(); }

void VideoFilePlayer::landNextParkedFrameAfter(int64_t agreedNs) { impl_->parkedLanding().landNextAfter(agreedNs); }

bool VideoFilePlayer::extractAndShowFirstFrame(int64_t startFrame) {
    return impl_->extractAndShowFirstFrame(startFrame);
}

bool VideoFilePlayer::unloadFile() { return impl_->unloadFileToIdle(); }

std::string VideoFilePlayer::getLastLoadError() const { return impl_->loadError().text(); }

// --- Loading --------------------------------------------------------------------

bool VideoFilePlayer::Impl::loadFile(const std::string& path, const std::string& linkedAudio, double stillDuration) {
    log::line("LOAD", log::format("VideoFilePlayer loadFile: %s (audio: %s)", path.c_str(),
                                  linkedAudio.empty() ? "-" : linkedAudio.c_str()));
    if (isLiveSynthKey(path)) return loadSynthClip(path, {}, {}, stillDuration, true);
    if (isStillImagePath(path)) return loadSynthClip(path, path, linkedAudio, stillDuration, false);
    if (isAudioFilePath(path)) return loadSynthClip(path, {}, path, stillDuration, false);

    // Opened and checked while the clip on air goes on: a movie refused leaves it as it was.
    std::string refusal;
    std::shared_ptr<MediaSource> opened = openPlayableMovie(path, refusal);
    if (!opened) return refuseLoad(refusal);

    releaseCurrentClip();
    sink_.clearHoldImage();
    media_.prepareForLoad(linkedAudio);
    transport_.setFrame(0);
    preview_.clear();
    media_.adopt(std::move(opened));
    clipInfo_.store(media_.describe(path), path);
    detectDecodeFormats();
    configureSinkForCurrentClip();
    media_.markLoaded();
    loadError_.set({});
    log::line("LOAD", "File loaded successfully");
    return true;
}

bool VideoFilePlayer::Impl::refuseLoad(const std::string& reason) {
    loadError_.set(reason);
    // Black asked for the refused clip's first show is not the clip on air's to take.
    blackCue_.setOnNextExtract(false);
    return false;
}

void VideoFilePlayer::Impl::releaseCurrentClip() {
    transport_.setRate(1);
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

bool VideoFilePlayer::Impl::extractAndShowFirstFrame(int64_t startFrame, const ParkedLanding::Ticket& landing) {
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
    ClipMedia::Lock mediaLock = media_.lock();
    ClipMedia::ParkedRead parked = media_.readParkedFrame(mediaLock, startFrame);
    if (parked.opensAtStartFrame) transport_.setFrame(startFrame);
    if (parked.loadError) loadError_.set(*parked.loadError);
    if (!parked.sample) return false;
    if (landing.agreedNs != 0) {
        // Let go meanwhile: the window's readouts take it. Whatever would change the media
        // first lands the picture and waits for it.
        mediaLock.unlock();
        awaitLanding(landing);
        mediaLock.lock();
    }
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
