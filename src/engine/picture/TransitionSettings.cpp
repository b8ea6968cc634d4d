/*
 * Computes how much of a frame shows under a fade-in and a fade-out, and stores transition and
 * fade settings once they are brought into range. fadeLevelAt() depends on its arguments alone and
 * takes the lower level where both fades overlap. The setters store each value separately with
 * relaxed order, so a concurrent reader may see new and old values together.
 */
#include "engine/picture/TransitionSettings.h"

#include <algorithm>
#include <cmath>

namespace orvelo::engine {
namespace {

// NaN, like a negative length, means no fade.
double clampSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::min(seconds, kLongestFadeSeconds);
}

// At least one frame, which keeps the divisors below from being zero; 25 fps for 0.5 s is 12.5,
// rounded to 13.
int64_t framesFor(double frameRate, double seconds) { return std::max<int64_t>(1, std::llround(frameRate * seconds)); }

}  // namespace

float fadeLevelAt(int64_t frame, const FadeRange& range, double fadeInSeconds, double fadeOutSeconds) {
    if (!(range.frameRate > 0)) return 1.0F;
    float level = 1.0F;
    if (fadeInSeconds > 0) {
        // Compared unsigned, so frames before IN never fade in.
        const auto sinceIn = static_cast<uint64_t>(frame - std::max<int64_t>(range.inFrame, 0));
        const int64_t inFrames = framesFor(range.frameRate, fadeInSeconds);
        if (sinceIn < static_cast<uint64_t>(inFrames)) {
            // The first frame already shows a little: over 10 frames the levels run 0.1, 0.2 …
            // 1.0.
            level = std::min(static_cast<float>(sinceIn + 1) / static_cast<float>(inFrames), 1.0F);
        }
    }
    int64_t end = range.outFrame;
    // An OUT below 1 counts as unset and the total length stands in; if that is below 1 too,
    // nothing fades out.
    if (range.outFrame < 1) {
        end = range.totalFrames;
    } else if (range.totalFrames > 0) {
        end = std::min(range.outFrame, range.totalFrames);
    }
    if (fadeOutSeconds > 0 && end >= 1) {
        // The end is exclusive, so the last frame has 0 remaining and level 0. With end 100 and 10
        // fade frames, frame 90 gets 0.9 and frame 89 is untouched.
        const int64_t remaining = end - 1 - frame;
        const int64_t outFrames = framesFor(range.frameRate, fadeOutSeconds);
        if (remaining < outFrames) {
            level =
                std::min(level, static_cast<float>(std::max<int64_t>(remaining, 0)) / static_cast<float>(outFrames));
        }
    }
    return level;
}

void TransitionSettings::setOutgoingTransition(int32_t type, double seconds, int32_t direction, uint32_t colour) {
    type_.store(type, std::memory_order_relaxed);
    seconds_.store(clampSeconds(seconds), std::memory_order_relaxed);
    direction_.store(std::clamp(direction, 0, 3), std::memory_order_relaxed);
    colour_.store(colour & 0xFFFFFFU, std::memory_order_relaxed);
}

void TransitionSettings::setFadeToBlack(double fadeInSeconds, double fadeOutSeconds) {
    fadeIn_.store(clampSeconds(fadeInSeconds), std::memory_order_relaxed);
    fadeOut_.store(clampSeconds(fadeOutSeconds), std::memory_order_relaxed);
}

}  // namespace orvelo::engine
