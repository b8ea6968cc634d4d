// Black on the loaded clip: cued by the operator, by a start-in-black clip arriving
// parked, or asked for the next first-frame show; held at the frame it was cued on.

#include <algorithm>
#include <cstddef>

#include "engine/picture/PictureBlack.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// Live page pictures keep off the output while black is being cued.
class CueUnderWay {
public:
    explicit CueUnderWay(SyntheticClip& synth) : synth_(synth) { synth_.beginCue(); }
    ~CueUnderWay() { synth_.endCue(); }
    CueUnderWay(const CueUnderWay&) = delete;
    CueUnderWay& operator=(const CueUnderWay&) = delete;

private:
    SyntheticClip& synth_;
};

}  // namespace

bool VideoFilePlayer::cueBlackOnLoadedClip() { return impl_->cueBlackOnLoadedClip(); }

void VideoFilePlayer::setCueBlackOnNextExtract(bool enabled) { impl_->blackCue().setOnNextExtract(enabled); }

void VideoFilePlayer::clearCueBlackHold() { impl_->blackCue().clearHold(); }

bool VideoFilePlayer::Impl::cueBlackOnLoadedClip() {
    if (!media_.loaded()) {
        log::line("CUE-BLACK", "skipped \u2014 no clip loaded");
        return false;
    }
    const CueUnderWay cue(synth_);
    // The black takes the picture on the output as its template, so that the sink is
    // given what it is configured for.
    const RetainedPixelBuffer shown = preview_.current();
    if (!shown) {
        log::line("CUE-BLACK", "no preview buffer to use as template");
        return false;
    }
    int32_t width = shown->width();
    int32_t height = shown->height();
    const uint32_t format = shown->pixelFormat();
    if (width <= 0 || height <= 0 || format == 0) {
        log::error("CUE-BLACK", log::format("invalid template dims (%zux%zu fmt=0x%x)", size_t(std::max(width, 0)),
                                            size_t(std::max(height, 0)), format));
        return false;
    }
    // A device keeps its own raster, which may not be the clip's (fixed output mode).
    const VideoFormatSpec device =
        sink_.ask(VideoFormatSpec{}, [](const IDeviceSink& sink) { return sink.currentSpec(); });
    if (device.width >= 1 && device.height >= 1) {
        width = device.width;
        height = device.height;
    }
    const RetainedPixelBuffer black = RetainedPixelBuffer::adopt(PixelBuffer::create(format, width, height));
    if (!black) {
        // No status code exists here: creation fails only for a format or raster it cannot hold.
        log::error("CUE-BLACK", log::format("CVPixelBufferCreate failed: %d", -1));
        return false;
    }
    fillPixelBufferWithBlack(*black);
    preview_.show(black);
    emitFrame(black, true, 0);
    blackCue_.holdAt(transport_.frame());
    programmeAudio_.zeroMeters();
    log::line("CUE-BLACK",
              log::format("cued fresh black frame (%zux%zu fmt=0x%x)", size_t(width), size_t(height), format));
    return true;
}

}  // namespace orvelo::engine
