/*
 * Turns times, rates and format choices into values that can be handed to the engine. The
 * functions keep no state and make no engine calls, so they can be called in any order. Seeking
 * relies on the frame arithmetic, the output code on the format and kind lookups.
 */
#include "player/VideoPlayerRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvelo {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// Every raster repeats these rates in this order; they are handed on as written, not as
// 1000/1001 fractions.
constexpr std::array<double, 8> kFormatRates{23.976, 24, 25, 29.97, 30, 50, 59.94, 60};

}  // namespace

std::int64_t quantizedGateNs(std::int64_t wallNs, std::int64_t nowNs, int gridMs, int minLeadMs) {
    const std::int64_t lead = std::int64_t(minLeadMs) * kNanosPerMilli;
    if (gridMs <= 0) return nowNs + lead;
    const std::int64_t grid = std::int64_t(gridMs) * kNanosPerMilli;
    // Rounds up to the grid: wall 1000 ms, lead 20 and grid 40 give 1020, so the boundary is 1040
    // and the gate lies 40 ms after nowNs.
    const std::int64_t boundary = ((wallNs + lead + grid - 1) / grid) * grid;
    return nowNs + (boundary - wallNs);
}

std::int64_t frameForSeekTime(double seconds, double frameRate) {
    const double fps = std::max(frameRate, 1.0);
    const double frame = std::trunc(seconds * fps + 0.5 / fps);
    // Tested first, since NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(frame)) return 0;
    // 2^63 is exactly representable; anything at or past it is out of range.
    constexpr double kLimit = 9223372036854775808.0;
    if (frame >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (frame < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(frame);
}

OutputFormatSpec outputFormatSpec(AJAOutputFormat format) {
    const QString name = rawValue(format);
    OutputFormatSpec spec;
    // The longer prefix goes first, because these names also begin with "uhd".
    if (name.startsWith(QLatin1String("uhd4320"))) {
        spec.width = 7680;
        spec.height = 4320;
    } else if (name.startsWith(QLatin1String("uhd"))) {
        spec.width = 3840;
        spec.height = 2160;
    }
    // Position 11, for example, gives 11 % 8 = 3, hence 29.97.
    spec.fps = kFormatRates[std::size_t(format) % kFormatRates.size()];
    return spec;
}

QString outputKindName(std::int32_t kind) {
    switch (kind) {
    case 1: return QStringLiteral("aja");
    case 2: return QStringLiteral("bmd");
    case 3: return QStringLiteral("display");
    default: return QStringLiteral("none");
    }
}

std::int32_t toEngineInt32(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace orvelo
