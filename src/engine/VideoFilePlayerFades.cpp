// The fade step of both decoder loops: a clip's fade-in and fade-out over its played range.

#include <cstdint>

#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {

RetainedPixelBuffer VideoFilePlayer::Impl::maybeApplyFTB(const RetainedPixelBuffer& picture, int64_t frame,
                                                         const VideoFileInfo& clip) {
    const SinkSlot::RunPacing& pacing = sink_.pacing();
    if (!picture || (pacing.device != nullptr && !pacing.fixedOutput)) {
        fades_.skip();
        return {};
    }
    const FadeRange range{transport_.trimIn(), transport_.trimOut(), clip.totalFrames, clip.frameRate};
    return fades_.apply(*picture, frame, range, media_.keyFillActive());
}

}  // namespace orvelo::engine
