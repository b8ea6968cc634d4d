#pragma once

// One blend request for the transition compositor: how B replaces A, how far along the
// transition is, the edge B comes from and the colour a dip passes through.

#include <array>
#include <cstdint>

namespace orvelo::engine {

// Values of TransitionParams::mode; any value beyond these dips through the colour.
constexpr uint32_t kTransitionModeCrossFade = 0;
// B rides in over A, which stands still.
constexpr uint32_t kTransitionModeSlide = 1;
// Neither picture moves; B is revealed behind a moving edge.
constexpr uint32_t kTransitionModeWipe = 2;
constexpr uint32_t kTransitionModeDip = 3;

// Values of TransitionParams::direction: the edge B comes from; any value beyond these
// means the bottom.
constexpr int32_t kTransitionFromLeft = 0;
constexpr int32_t kTransitionFromRight = 1;
constexpr int32_t kTransitionFromTop = 2;
constexpr int32_t kTransitionFromBottom = 3;

struct TransitionParams {
    uint32_t mode = kTransitionModeCrossFade;
    // 0 shows A, 1 shows B; values outside are clamped.
    float progress = 0;
    int32_t direction = kTransitionFromLeft;
    // One v210 group (six pixels) of the dip colour, as TransitionBlend::packColorWords makes it.
    std::array<uint32_t, 4> colorWords{};
};

}  // namespace orvelo::engine
