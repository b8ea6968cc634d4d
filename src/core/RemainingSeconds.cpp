#include "core/RemainingSeconds.h"

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

// Seconds beyond this are no real clip's; the cap keeps the conversion to an integer defined.
constexpr double kLongestSeconds = 9.0e15;

}  // namespace

std::int64_t remainingWholeSeconds(std::int64_t framesLeft, double fps) {
    if (framesLeft < 2) return 0;
    const double rate = std::isnan(fps) || fps < 1.0 ? 1.0 : fps;
    const double seconds = std::ceil((static_cast<double>(framesLeft) - 0.5) / rate);
    return static_cast<std::int64_t>(std::min(seconds, kLongestSeconds));
}

}  // namespace orvelo
