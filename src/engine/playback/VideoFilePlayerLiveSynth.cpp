// Live pages: pictures the application's page renderers push for a page, kept in the
// live frame cache, handed to the page waiting as the next clip and, while the page is
// the current clip, shown from its next frame.
// Pushes arrive on the renderers' threads and convert with a converter of their own.

#include <atomic>
#include <string>

#include "engine/base/FourCC.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/StillImageRenderer.h"
#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

enum PushResult : int32_t { kRefused = 0, kCachedOnly = 1, kNextUpdated = 2, kCurrentUpdated = 3 };

// Why a push cannot be used; empty when it can.
std::string pushRefusal(const std::string& key, const PixelBuffer& picture, const VideoFormatSpec& raster) {
    if (key.empty()) return "no page key";
    if (!isLiveSynthKey(key)) return "'" + key + "' is no live page key";
    if (picture.pixelFormat() != kPixelFormatBGRA) return "picture for '" + key + "' is not 32BGRA";
    if (picture.width() != raster.width || picture.height() != raster.height)
        return log::format("picture for '%s' is %dx%d, the output is %dx%d", key.c_str(), picture.width(),
                           picture.height(), raster.width, raster.height);
    return {};
}

// Whether a cue decides what the output shows: one under way, black cued or about to be,
// a run about to start parked, or the player going away. A page's new picture then keeps
// off the output.
bool cueHoldsOutput(VideoFilePlayer::Impl& p) {
    return p.synth().cueInProgress() || p.blackCue().keepsOutputBlack(p.transport().frame()) ||
           p.transport().startsNextRunPaused() || p.lifetime().cleanupInProgress();
}

}  // namespace

int32_t VideoFilePlayer::pushLiveSynthFrame(const std::string& key, const RetainedPixelBuffer& picture) {
    Impl& p = *impl_;
    const PlayerLifetime::LivePushScope scope(p.lifetime());
    if (!scope.admitted() || !picture) return kRefused;
    const std::string refusal = pushRefusal(key, *picture, p.synthOutputSpec());
    if (!refusal.empty()) {
        log::warning("WEB", "live push refused: " + refusal);
        return kRefused;
    }

    SynthPictures pictures{p.liveV210Converter().convert(picture.get()), picture};
    if (!pictures.v210) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            log::error("WEB", log::format("live push: BGRA\u2192v210 conversion failed (%zux%zu)",
                                          size_t(picture->width()), size_t(picture->height())));
        return kRefused;
    }
    p.liveCache().store(key, {pictures.v210, pictures.bgra});

    // A page waiting as the next clip arrives showing it; what it replaces is let go here.
    SynthPictures forNext{pictures.v210, pictures.bgra};
    const bool nextUpdated = p.nextSlot().replaceLive(key, forNext);
    // Only a page made current by a finished load takes it: a load in progress takes the
    // cache's newest picture itself.
    const int64_t generation = p.synth().replaceLive(key, std::move(pictures));
    if (generation == 0) return nextUpdated ? kNextUpdated : kCachedOnly;
    // A cued page shows the picture at once; while it plays the decoder takes it with its
    // next frame. A cue keeps its picture, and so does a fade: the output shows the faded
    // one, which a refresh brings up to date.
    const bool playing = p.transport().playing() && !p.transport().paused();
    const bool fadeSet = p.transitions().fadeInSeconds() > 0 || p.transitions().fadeOutSeconds() > 0;
    if (!playing && !fadeSet && !cueHoldsOutput(p) && p.synth().generation() == generation) p.preview().show(picture);
    return kCurrentUpdated;
}

void VideoFilePlayer::dropLiveSynth(const std::string& key) { impl_->liveCache().drop(key); }

bool VideoFilePlayer::refreshCuedLiveSynth() {
    Impl& p = *impl_;
    SyntheticClip& synth = p.synth();
    if (!synth.isCurrent() || !synth.isLive() || !p.media().loaded() || p.reverse().running() || p.run().emitActive() ||
        p.run().decoderActive() || cueHoldsOutput(p))
        return false;
    int64_t generation = 0;
    const SynthPictures pictures = synth.pictures(generation);
    if (synth.generation() == generation) p.preview().show(pictures.bgra);
    return p.emitFrame(pictures.v210, false, generation);
}

bool VideoFilePlayer::Impl::makeLiveSynthInitialPair(const std::string& key, int32_t width, int32_t height,
                                                     SynthPictures& pictures, bool& fromCache) {
    fromCache = liveCache_.copy(key, width, height, pictures);
    if (fromCache) return true;
    pictures.bgra = renderImageBGRA({}, width, height);
    pictures.v210 = v210Converter_.convert(pictures.bgra.get());
    return pictures.bgra && pictures.v210;
}

}  // namespace orvelo::engine
