// Synthetic clips: loading a still image, an audio-only file or a live page as the
// current clip, parking its first frame and showing it after a seek while stopped.
// The picture is made once at load, never per frame.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/media/MediaProbe.h"
#include "engine/media/StillImageRenderer.h"
#include "engine/playback/SynthClipInfo.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

void VideoFilePlayer::getSynthOutputSpec(int32_t& width, int32_t& height, double& fps) const {
    const VideoFormatSpec spec = impl_->synthOutputSpec();
    width = spec.width;
    height = spec.height;
    fps = spec.fps;
}

VideoFormatSpec VideoFilePlayer::Impl::synthOutputSpec() const {
    VideoFormatSpec spec = sink_.outputFormat();
    if (spec.width < 1) spec.width = kSynthDefaultWidth;
    if (spec.height < 1) spec.height = kSynthDefaultHeight;
    if (!(spec.fps > 0)) spec.fps = kSynthDefaultFps;
    spec.keyFill = false;
    return spec;
}

bool VideoFilePlayer::Impl::loadSynthClip(const std::string& key, const std::string& imagePath,
                                          const std::string& givenAudioPath, double stillDuration, bool live) {
    // Everything that can fail is done before the clip on air is let go.
    std::string audioPath = givenAudioPath;
    std::optional<AudioFileProbe> audio;
    if (!audioPath.empty()) {
        audio = probeAudioFile(audioPath);
        if (!audio) {
            log::line("LOAD", log::format("synth: audio file unreadable '%s'", audioPath.c_str()));
            if (imagePath.empty()) return refuseLoad(quotedFileName(audioPath) + " holds no audio ORVELO can read.");
            // A still plays on silent when its linked audio cannot be read.
            audioPath.clear();
        }
    }

    const VideoFormatSpec raster = synthOutputSpec();
    // The image is read once, for its size and for its picture at the output raster.
    RenderedStill still;
    if (!live) still = renderStill(imagePath, raster.width, raster.height);
    if (!imagePath.empty() && still.shownWidth < 1) {
        log::error("LOAD", log::format("synth: could not read image '%s'", imagePath.c_str()));
        return refuseLoad(still.error);
    }

    const double duration = synthClipSeconds(audio, stillDuration);
    const int64_t totalFrames = std::max<int64_t>(1, std::llround(raster.fps * duration));

    SynthPictures pictures;
    bool fromCache = false;
    if (live) {
        if (!makeLiveSynthInitialPair(key, raster.width, raster.height, pictures, fromCache)) {
            log::error("LOAD", "synth: live initial frame failed");
            return refuseLoad("The web page " + quotedFileName(key) + " could not be prepared for the output.");
        }
    } else {
        pictures.bgra = std::move(still.picture);
        if (!pictures.bgra) {
            log::error("LOAD", "synth: BGRA render failed");
            return refuseLoad("There is not enough memory to draw " + quotedFileName(key) + " at the output size.");
        }
        pictures.v210 = v210Converter_.convert(pictures.bgra.get());
        if (!pictures.v210) {
            log::error("LOAD", "synth: v210 conversion failed");
            return refuseLoad(quotedFileName(key) + " could not be converted for the output.");
        }
    }

    releaseCurrentClip();
    sink_.clearHoldImage();
    transport_.setFrame(0);
    preview_.clear();

    // A live page takes a picture pushed while it was being prepared.
    if (synth_.install(std::move(pictures), live ? key : std::string(), raster.fps, live ? &liveCache_ : nullptr))
        fromCache = true;
    int64_t generation = 0;
    preview_.show(synth_.pictures(generation).bgra);
    clipInfo_.store(
        describeSynthClip(key, imagePath, still.shownWidth, still.shownHeight, audioPath.empty() ? std::nullopt : audio,
                          raster.fps, totalFrames, duration, raster, live),
        key);
    configureSinkForCurrentClip();
    media_.prepareForLoad(audioPath);
    media_.markLoaded();
    loadError_.set({});

    log::line("LOAD",
              log::format("synth clip: row='%s' image=%s audio=%s %.2fs @ %.3f fps (%lld frames, out %dx%d)",
                          key.c_str(), imagePath.empty() ? "-" : "yes", audioPath.empty() ? "-" : "yes", duration,
                          raster.fps, static_cast<long long>(totalFrames), raster.width, raster.height));
    if (live)
        log::line("WEB", log::format("live synth clip loaded: %s (%dx%d @ %.3f, first frame = %s)", key.c_str(),
                                     raster.width, raster.height, raster.fps,
                                     fromCache ? "cached live picture" : "black (page not painted yet)"));
    return true;
}

// --- The parked first frame and a stopped seek ------------------------------------

void VideoFilePlayer::Impl::cueSynthFirstFrame(int64_t startFrame, const ParkedLanding::Ticket& landing) {
    int64_t generation = 0;
    const SynthPictures pictures = synth_.pictures(generation);
    if (!media_.loaded() || !synth_.isCurrent() || !pictures.v210) {
        log::line("FIRST-FRAME", "synth cue skipped \u2014 clip changed before the cue ran");
        return;
    }
    int64_t frame = startFrame;
    if (frame > 0) {
        const int64_t total = clipInfo_.totalFrames();
        if (total >= 1 && frame >= total) frame = total - 1;
        transport_.setFrame(frame);
    }
    awaitLanding(landing);
    updateSinkTimecodeForCurrentFrame();
    synth_.beginCue();
    // A clip set to start in black arrives with black on the output, never its picture.
    const bool blackout = blackCue_.takeOnNextExtract();
    if (blackout)
        cueBlackOnLoadedClip();
    else
        emitFrame(pictures.v210, false, generation);
    synth_.endCue();
    sink_.resetDropBaseline();
    log::line("FIRST-FRAME", log::format("synth cued at frame %lld (blackout=%s)", static_cast<long long>(frame),
                                         blackout ? "yes" : "no"));
}

bool VideoFilePlayer::Impl::synthSeekStopped(int64_t frame, bool frameSeek) {
    const int64_t total = clipInfo_.totalFrames();
    frame = std::max<int64_t>(frame, 0);
    if (total > 0) frame = std::min(frame, total - 1);
    transport_.setFrame(frame);
    updateSinkTimecodeForCurrentFrame();
    // Black held on this frame, or asked for the next show, stays on the output.
    if (frameSeek && blackCue_.takeBlackFor(frame)) {
        cueBlackOnLoadedClip();
    } else {
        int64_t generation = 0;
        const SynthPictures pictures = synth_.pictures(generation);
        if (pictures.bgra) preview_.show(pictures.bgra);
        emitFrame(pictures.v210, true, generation);
    }
    log::line("SEEK", log::format("synth stopped-seek to frame %lld", static_cast<long long>(frame)));
    return true;
}

}  // namespace orvelo::engine
