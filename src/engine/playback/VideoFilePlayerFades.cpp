// The fade step: a clip's fade-in and fade-out over its played range, for the decoder
// loops' frames and for single pictures written outside a run.

#include <cstdint>

#include "engine/playback/VideoFilePlayer.h"
#include "engine/playback/VideoFilePlayerImpl.h"

namespace orvelo::engine {

RetainedPixelBuffer VideoFilePlayer::Impl::maybeApplyFTB(const RetainedPixelBuffer& picture, int64_t frame,
                                                         const VideoFileInfo& clip) {
    if (!picture || !transitionsApply()) {
        fades_.skip();
        return {};
    }
    return fadeAt(*picture, frame, clip.totalFrames, clip.frameRate);
}

RetainedPixelBuffer VideoFilePlayer::Impl::fadeSinglePicture(PixelBuffer& picture) {
    return fadeAt(picture, transport_.frame(), clipInfo_.totalFrames(), clipInfo_.frameRate());
}

RetainedPixelBuffer VideoFilePlayer::Impl::fadeAt(PixelBuffer& picture, int64_t frame, int64_t totalFrames,
                                                  double frameRate) {
    const FadeRange range{transport_.trimIn(), transport_.trimOut(), totalFrames, frameRate};
    return fades_.apply(picture, frame, range, media_.keyFillActive());
}

}  // namespace orvelo::engine
