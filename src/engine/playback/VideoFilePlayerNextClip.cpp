// The next clip: pre-rolling it beside the clip on air, keeping its loop flag, clearing
// it, and the seamless switch that makes it the current clip. Everything slow (opening
// the file, building and starting its reader, decoding its first picture) happens at
// pre-roll time, outside the next-clip mutex, so that neither the clip on air nor the
// switch ever waits for the file.

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/media/MediaProbe.h"
#include "engine/playback/StartNudge.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

const char* trueOrFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

// --- The public operations -------------------------------------------------------

bool VideoFilePlayer::preloadNextMedia(const std::string& path, const std::string& linkedAudio, double stillDuration,
                                       bool loop, int64_t inFrame, int64_t outFrame, bool cueBlack,
                                       double fadeInSeconds, double fadeOutSeconds, double gainDb) {
    log::line("PRELOAD",
              log::format("Starting preload for next video: %s (audio: %s, shouldLoop: %s, in=%lld, out=%lld, "
                          "cueBlack=%s)",
                          path.c_str(), linkedAudio.empty() ? "-" : linkedAudio.c_str(), trueOrFalse(loop),
                          static_cast<long long>(inFrame), static_cast<long long>(outFrame), trueOrFalse(cueBlack)));
    NextClip clip;
    clip.path = path;
    clip.loop = loop;
    clip.inFrame = inFrame;
    clip.outFrame = outFrame;
    clip.linkedAudioPath = linkedAudio;
    clip.fadeInSeconds = fadeInSeconds;
    clip.fadeOutSeconds = fadeOutSeconds;
    const bool live = isLiveSynthKey(path);
    const bool synth = live || isAudioFilePath(path) || isStillImagePath(path);
    // A page has no audio; an audio file is its own.
    if (synth) clip.linkedAudioPath = live ? std::string() : isAudioFilePath(path) ? path : linkedAudio;
    if (impl_->window().isOpen() &&
        impl_->nextSlot().keepForRequest({clip.path, clip.linkedAudioPath, inFrame, outFrame, loop}, cueBlack)) {
        log::line("PRELOAD", "identical target during active transition window \u2014 keeping the running pre-roll");
        return true;
    }
    if (synth) return impl_->preloadNextSynth(std::move(clip), stillDuration, gainDb, cueBlack);
    return impl_->preloadNextMovie(std::move(clip), gainDb, cueBlack);
}

bool VideoFilePlayer::preloadNextVideo(const std::string& path, bool loop, int64_t inFrame, int64_t outFrame,
                                       bool cueBlack) {
    return preloadNextMedia(path, {}, 0, loop, inFrame, outFrame, cueBlack, 0, 0, 0);
}

bool VideoFilePlayer::switchToNextVideo() { return impl_->switchToNextVideo(); }

void VideoFilePlayer::clearNextVideoPreload() { impl_->cleanupNextVideo(); }

void VideoFilePlayer::updateNextVideoLoopSetting(bool loop) {
    if (impl_->nextSlot().setLoop(loop))
        log::line("PRELOAD", log::format("Updated next video loop setting to: %s", trueOrFalse(loop)));
}

bool VideoFilePlayer::hasPreloadedNextVideo() const { return impl_->nextSlot().occupied(); }

// --- Pre-rolling ------------------------------------------------------------------

bool VideoFilePlayer::Impl::preloadNextMovie(NextClip clip, double gainDb, bool cueBlack) {
    NextClip previous;
    const uint64_t generation = nextSlot_.begin(gainDb, cueBlack, previous);
    // The clip it replaces is let go here, outside the next-clip mutex.
    previous = NextClip{};
    if (clip.path.empty()) {
        log::error("PRELOAD", "ERROR: Failed to create AVAsset for next video");
        return false;
    }
    std::string error;
    clip.asset = MediaSource::open(clip.path, error);
    if (!clip.asset) {
        log::error("PRELOAD", "Asset loading error: " + error);
        log::error("PRELOAD", "ERROR: Failed to load asset properties");
        return false;
    }
    const auto videoTracks = clip.asset->videoTracks();
    if (videoTracks.empty()) {
        log::error("PRELOAD", "ERROR: No video tracks found in next video");
        return false;
    }
    clip.videoTrackIndex = videoTracks.front()->index;
    extractLoadedFileInfo(clip.info, clip.path, clip.asset.get(), videoTracks.front(), clip.asset->audioTracks());
    const std::vector<AVStream*> audioTracks = clip.asset->audioTracks();
    int32_t audioChannels = 0;
    clip.audioPlans = planAudioTracks({audioTracks.begin(), audioTracks.end()}, 0, audioChannels);
    const std::string path = clip.path;
    if (!nextSlot_.install(generation, clip)) {
        logPreRollSuperseded(path);
        return false;
    }
    rebuildNextPreroll();
    log::line("PRELOAD", "Successfully preloaded next video: " + path);
    return true;
}

void VideoFilePlayer::Impl::rebuildNextPreroll() {
    const std::optional<PrerollTarget> target = nextSlot_.prerollTarget();
    if (!target) return;
    // Read on the decoder thread by a transition window: a stop gives its reads up.
    PreRolledReader preroll = preRollReader(*target, media_.readsGiveUpFlag());
    if (!nextSlot_.installReader(target->generation, preroll)) logPreRollSuperseded(target->path);
}

void VideoFilePlayer::Impl::cleanupNextVideo() {
    // What the slot held is let go here, outside the next-clip mutex.
    nextSlot_.takeNextClip();
}

// --- The switch ---------------------------------------------------------------------

bool VideoFilePlayer::Impl::switchToNextVideo() {
    if (nextSlot_.takeLoopPreroll()) {
        log::line("SWITCH", "slot holds the loop's own pre-roll, not a next clip \u2014 no seamless switch");
        return false;
    }
    if (!nextSlot_.occupied()) {
        log::error("SWITCH", "ERROR: No next video preloaded");
        return false;
    }
    // The threads stop before the slot is taken, so that no lock is held while the
    // decoder is waited for.
    joinFirstFrameWork();
    stopPlaybackThread();
    const bool cueBlack = nextSlot_.takeCueBlack();
    const int64_t consumed = nextSlot_.takeWindowFramesConsumed();
    const double gainDb = nextSlot_.takeGainDb();
    NextClip clip = nextSlot_.takeClip();
    if (!clip.isNextClip()) {
        // Cleared while the threads stopped.
        log::error("SWITCH", "ERROR: No next video preloaded");
        return false;
    }
    if (clip.synth) return switchToNextSynth(clip, cueBlack, consumed, gainDb);
    transport_.setRate(1);
    blackCue_.forgetHeldFrame();
    if (cueBlack) {
        transport_.startNextRunPaused();
        blackCue_.requestOnPause();
        log::line("SWITCH", "next clip is start-in-black \u2014 arriving parked, black cued");
    }
    log::line("SWITCH", "Switching to preloaded next video: " + clip.path);

    const ClipMedia::Released clipBefore = media_.release();
    synth_.release();
    media_.prepareForLoad(clip.linkedAudioPath);
    media_.adopt(std::move(clip.asset));
    adoptNextClipPlayRules(clip, gainDb);
    clipInfo_.store(clip.info, clip.path);
    detectDecodeFormats();
    configureSinkForCurrentClip();
    media_.markLoaded();
    loadError_.set({});

    const int64_t entryFrame = std::max<int64_t>(clip.inFrame, 0) + consumed;
    if (consumed > 0)
        log::line("SWITCH", log::format("cross-fade consumed %lld frames \u2014 entering at %lld",
                                        static_cast<long long>(consumed), static_cast<long long>(entryFrame)));
    transport_.setFrame(entryFrame);
    PreRolledReader& preroll = clip.preroll;
    // A reader pre-rolled elsewhere than the entry, in another format than the one chosen
    // for the output, or given up by a stop while a window read it, is not used.
    const bool prerollReading = preroll.reader && (preroll.reader->status() == ClipReader::Status::Reading ||
                                                   preroll.reader->status() == ClipReader::Status::Completed);
    if (prerollReading && preroll.firstFrame == entryFrame && preroll.reader->pixelFormat() == media_.decodeFormat()) {
        media_.adoptPreRolledReader(std::move(preroll));
        nextClip_.noteSwitch(-1);
        log::line("SWITCH",
                  log::format("Using pre-rolled reader (start frame %lld)", static_cast<long long>(entryFrame)));
        return startPlayback(true);
    }
    log::warning("SWITCH", log::format("No pre-rolled reader; falling back to fresh-reader path (start frame %lld)",
                                       static_cast<long long>(entryFrame)));
    return startPlayback(false);
}

void VideoFilePlayer::Impl::adoptNextClipPlayRules(const NextClip& clip, double gainDb) {
    transport_.setLooping(clip.loop);
    {
        std::lock_guard range(transport_.playedRangeMutex());
        transport_.setTrims(clip.inFrame, clip.outFrame);
    }
    transport_.setClipGainDb(gainDb);
    transitions_.setFadeToBlack(clip.fadeInSeconds, clip.fadeOutSeconds);
    fades_.skip();
    fades_.release();
}

}  // namespace orvelo::engine
