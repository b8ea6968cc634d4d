// A still image, audio-only file or live page as the next clip: its picture is drawn and
// converted at pre-roll time, outside the next-clip mutex (drawing a still reads its
// file), so that the switch only hands the pictures to the synthetic clip on air.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/media/MediaProbe.h"
#include "engine/media/StillImageRenderer.h"
#include "engine/playback/SynthClipInfo.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

bool VideoFilePlayer::Impl::preloadNextSynth(NextClip clip, double stillDuration, double gainDb, bool cueBlack) {
    NextClip previous;
    const uint64_t generation = nextSlot_.begin(gainDb, cueBlack, previous);
    // The clip it replaces is let go here, outside the next-clip mutex.
    previous = NextClip{};

    const bool live = isLiveSynthKey(clip.path);
    const std::string imagePath = isStillImagePath(clip.path) ? clip.path : std::string();
    std::optional<AudioFileProbe> audio;
    if (!clip.linkedAudioPath.empty()) {
        audio = probeAudioFile(clip.linkedAudioPath);
        if (!audio && imagePath.empty()) {
            log::line("PRELOAD", log::format("synth: audio unreadable '%s'", clip.linkedAudioPath.c_str()));
            return false;
        }
        // A still plays on silent when its linked audio cannot be read.
        if (!audio) clip.linkedAudioPath.clear();
    }
    const VideoFormatSpec raster = synthOutputSpec();
    // The image is read once, for its size and for its picture at the output raster.
    RenderedStill still;
    if (!live) still = renderStill(imagePath, raster.width, raster.height);
    if (!imagePath.empty() && still.shownWidth < 1) {
        log::error("PRELOAD", log::format("synth: image unreadable '%s'", imagePath.c_str()));
        return false;
    }

    const double duration = synthClipSeconds(audio, stillDuration);
    const int64_t totalFrames = std::max<int64_t>(1, std::llround(raster.fps * duration));
    NextSynth synth{.pictures = {}, .rate = raster.fps, .live = live};
    bool fromCache = false;
    if (live) {
        if (!makeLiveSynthInitialPair(clip.path, raster.width, raster.height, synth.pictures, fromCache)) {
            log::error("PRELOAD", "synth: live initial frame failed for " + clip.path);
            return false;
        }
    } else {
        synth.pictures.bgra = std::move(still.picture);
        if (synth.pictures.bgra) synth.pictures.v210 = v210Converter_.convert(synth.pictures.bgra.get());
        if (!synth.pictures.v210) {
            log::error("PRELOAD", "synth: picture could not be drawn and converted for " + clip.path);
            return false;
        }
    }
    clip.info = describeSynthClip(clip.path, imagePath, still.shownWidth, still.shownHeight,
                                  clip.linkedAudioPath.empty() ? std::nullopt : audio, raster.fps, totalFrames,
                                  duration, raster, live);
    clip.synth = std::move(synth);
    const bool withAudio = !clip.linkedAudioPath.empty();
    if (withAudio) {
        const double start = raster.fps > 0 ? double(std::max<int64_t>(clip.inFrame, 0)) / raster.fps : 0.0;
        clip.preroll.audio = openLinkedAudio(clip.linkedAudioPath, start, media_.readsGiveUpFlag());
    }

    const std::string path = clip.path;
    const bool installed =
        live ? nextSlot_.installLivePage(generation, clip, liveCache_, fromCache) : nextSlot_.install(generation, clip);
    if (!installed) {
        logPreRollSuperseded(path);
        return false;
    }
    const char* liveNote = !live ? "" : fromCache ? ", live: cached picture" : ", live: black";
    log::line("PRELOAD", log::format("synth pre-roll ready: %s (%.2fs @ %.3f fps, audio=%s%s)", path.c_str(), duration,
                                     raster.fps, withAudio ? "yes" : "-", liveNote));
    return true;
}

bool VideoFilePlayer::Impl::switchToNextSynth(NextClip& clip, bool cueBlack, int64_t windowFramesConsumed,
                                              double gainDb) {
    transport_.setRate(1);
    blackCue_.forgetHeldFrame();
    if (cueBlack) {
        transport_.startNextRunPaused();
        blackCue_.requestOnPause();
        log::line("SWITCH", "synth next is start-in-black \u2014 arriving parked, black cued");
    }
    log::line("SWITCH", "Switching to preloaded SYNTH item: " + clip.path);

    const ClipMedia::Released clipBefore = media_.release();
    synth_.release();
    NextSynth& synth = *clip.synth;
    // A page takes a picture pushed after it left the slot from the cache.
    synth_.install(std::move(synth.pictures), synth.live ? clip.path : std::string(), synth.rate,
                   synth.live ? &liveCache_ : nullptr);
    clip.info.fileInfoVersion = generateUUID();
    clipInfo_.store(clip.info, clip.path);
    media_.prepareForLoad(clip.linkedAudioPath);
    adoptNextClipPlayRules(clip, gainDb);
    configureSinkForCurrentClip();
    media_.markLoaded();
    loadError_.set({});

    const int64_t entryFrame = std::max<int64_t>(clip.inFrame, 0) + windowFramesConsumed;
    if (windowFramesConsumed > 0)
        log::line("SWITCH",
                  log::format("cross-fade consumed %lld synth frames \u2014 entering at %lld",
                              static_cast<long long>(windowFramesConsumed), static_cast<long long>(entryFrame)));
    transport_.setFrame(entryFrame);
    nextClip_.noteSwitch(-1);
    // A synthetic clip plays from its picture and needs no reader.
    return startPlayback(true);
}

}  // namespace orvelo::engine
