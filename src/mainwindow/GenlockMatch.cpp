/*
 * Sorts frame rates into classes of a base and a fractional flag, then compares the classes
 * instead of the measured numbers. The two mismatch checks add the output mode and whether the
 * rates are known.
 */
#include "mainwindow/GenlockMatch.h"

#include "player/VideoPlayerRules.h"

#include <array>
#include <cmath>
#include <optional>

namespace orvelo {

namespace {

struct RateClass {
    int base = 0;
    bool fractional = false;
};

struct StandardRate {
    double rate;
    RateClass rateClass;
};

// Rates at or below this count as unknown.
constexpr double kKnownRateFloor = 0.01;

// In this order: the nearest wins and a tie goes to the earlier one.
const std::array<StandardRate, 12> kStandardRates{{
    {24000.0 / 1001.0, {24, true}},
    {24.0, {24, false}},
    {25.0, {25, false}},
    {30000.0 / 1001.0, {30, true}},
    {30.0, {30, false}},
    {48000.0 / 1001.0, {48, true}},
    {48.0, {48, false}},
    {50.0, {50, false}},
    {60000.0 / 1001.0, {60, true}},
    {60.0, {60, false}},
    {120000.0 / 1001.0, {120, true}},
    {120.0, {120, false}},
}};

// Takes the nearest standard rate: 23.98 is about 0.004 from 24000/1001 and 0.02 from 24, so it
// becomes base 24, fractional. The negated test also turns away NaN.
std::optional<RateClass> classify(double rate) {
    if (!(rate > kKnownRateFloor)) return std::nullopt;
    // With the strict comparison below, a rate exactly 0.5 away gets no class: 24.5 fits neither
    // 24 nor 25.
    double bestDistance = 0.5;
    std::optional<RateClass> best;
    for (const StandardRate& standard : kStandardRates) {
        const double distance = std::abs(rate - standard.rate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = standard.rateClass;
        }
    }
    return best;
}

}  // namespace

bool genlockCompatible(double first, double second) {
    const auto a = classify(first);
    const auto b = classify(second);
    if (!a || !b || a->fractional != b->fractional) return false;
    const int smaller = std::min(a->base, b->base);
    const int larger = std::max(a->base, b->base);
    // Bases 30 and 120 pass; 48 and 120 leave 24 and fail.
    return smaller >= 1 && larger % smaller == 0;
}

// A known clip rate without a class, such as 15, counts as a mismatch.
bool clipMismatchesGenlock(double clipRate, double genlockFramerate, AJAOutputMode outputMode) {
    if (outputMode == AJAOutputMode::fixed) return false;
    return genlockFramerate > kKnownRateFloor && clipRate > kKnownRateFloor &&
           !genlockCompatible(clipRate, genlockFramerate);
}

bool isExternalDisplayOutput(const QString& selectedOutputStableID) {
    return selectedOutputStableID.startsWith(QStringLiteral("display:"));
}

bool genlockMismatchesFixed(const QString& selectedOutputStableID, AJAOutputMode outputMode,
                            AJAOutputFormat defaultOutputFormat, double genlockFramerate) {
    return !isExternalDisplayOutput(selectedOutputStableID) && outputMode == AJAOutputMode::fixed &&
           genlockFramerate > kKnownRateFloor &&
           !genlockCompatible(outputFormatSpec(defaultOutputFormat).fps, genlockFramerate);
}

}  // namespace orvelo
