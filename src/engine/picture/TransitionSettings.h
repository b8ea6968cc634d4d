#pragma once

// How the current clip leaves and fades: the outgoing transition into the clip that
// follows, and its fade-in and fade-out lengths. Set from the main thread and read by the
// decoder without a lock, so every field is atomic; the fade level the decoder publishes
// for the frame it is building lives here too, for the programme audio to apply.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

// Values of the transition type, in the application's order; any other value means none.
constexpr int32_t kTransitionNone = 0;
constexpr int32_t kTransitionCrossFade = 1;
constexpr int32_t kTransitionSlide = 2;
constexpr int32_t kTransitionDip = 3;
constexpr int32_t kTransitionWipe = 4;

// Longest transition or fade, in seconds; longer requests act as this.
constexpr double kLongestFadeSeconds = 30.0;

// Where a clip plays, in the terms a fade level is worked out in.
struct FadeRange {
    int64_t inFrame = -1;
    int64_t outFrame = -1;
    int64_t totalFrames = 0;
    double frameRate = 0;
};

// The fade level (1 none, 0 black) of `frame` for the given fade lengths: rising from the
// IN frame, which shows 1/N, and falling to black on the clip's last frame.
float fadeLevelAt(int64_t frame, const FadeRange& range, double fadeInSeconds, double fadeOutSeconds);

class TransitionSettings {
public:
    // The type is stored as given; seconds are clamped to 0..30, the direction to 0..3
    // and the colour (0xRRGGBB) masked to 24 bits.
    void setOutgoingTransition(int32_t type, double seconds, int32_t direction, uint32_t colour);
    // Each length clamped to 0..30 seconds.
    void setFadeToBlack(double fadeInSeconds, double fadeOutSeconds);

    int32_t type() const { return type_.load(std::memory_order_relaxed); }
    double seconds() const { return seconds_.load(std::memory_order_relaxed); }
    int32_t direction() const { return direction_.load(std::memory_order_relaxed); }
    uint32_t colour() const { return colour_.load(std::memory_order_relaxed); }
    double fadeInSeconds() const { return fadeIn_.load(std::memory_order_relaxed); }
    double fadeOutSeconds() const { return fadeOut_.load(std::memory_order_relaxed); }

    // The level of the frame being built (1.0 = no fade); the programme audio scales by it.
    void publishFadeLevel(float level) { fadeLevel_.store(level, std::memory_order_relaxed); }
    float fadeLevel() const { return fadeLevel_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> type_{kTransitionNone};
    std::atomic<double> seconds_{0};
    std::atomic<int32_t> direction_{0};
    std::atomic<uint32_t> colour_{0};
    std::atomic<double> fadeIn_{0};
    std::atomic<double> fadeOut_{0};
    std::atomic<float> fadeLevel_{1.0F};
};

}  // namespace orvelo::engine
