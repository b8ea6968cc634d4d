#pragma once

// The decoder's fade step: scales each picture toward black by the clip's fade-in and
// fade-out and publishes the level of the frame it builds, so that the programme audio
// fades with the picture. Pictures that are not v210 are converted first; a clip decoded
// as BGRA for key and fill keeps its picture (a fade would darken the key) while its
// level is still published.

#include <cstdint>

#include "engine/base/PixelBuffer.h"
#include "engine/picture/FadeToBlack.h"
#include "engine/picture/TransitionSettings.h"

namespace orvelo::engine {

class V210Converter;

class FadeStage {
public:
    FadeStage(TransitionSettings& settings, V210Converter& converter) : settings_(settings), converter_(converter) {}

    // The faded copy of `picture` at `frame`, or empty when no fade is due or it failed
    // (the caller then uses the picture as it is). Resets the published level to 1 first.
    RetainedPixelBuffer apply(PixelBuffer& picture, int64_t frame, const FadeRange& range, bool keyFill);
    // Publishes level 1 without touching a picture: for outputs where fades do not apply.
    void skip() { settings_.publishFadeLevel(1.0F); }
    // Lets go of the fade's pool and black picture (at a clip switch or player cleanup).
    void release() { fadeToBlack_.release(); }
    // The fade's pool and black picture, shared with the fade-in of a transition's next clip.
    FadeToBlack& fadeToBlack() { return fadeToBlack_; }

private:
    TransitionSettings& settings_;
    V210Converter& converter_;
    FadeToBlack fadeToBlack_;
};

}  // namespace orvelo::engine
