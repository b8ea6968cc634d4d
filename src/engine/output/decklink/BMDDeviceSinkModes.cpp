// The DeckLink sink's display modes, time bases, audio cadence and frame rows.

#include <cmath>

#include "engine/base/FourCC.h"
#include "engine/output/decklink/BMDDeviceSink.h"

namespace orvelo::engine {

namespace {

// Rate bands from the top down: a rate above `above` takes the band's mode; one exactly
// on a bound falls into the band below.
struct DisplayModeBand {
    double above;
    uint32_t hd1080;
    uint32_t uhd2160;
    uint32_t uhd4320;
};

constexpr DisplayModeBand kDisplayModeBands[] = {
    {59.97, fourCC("Hp60"), fourCC("4k60"), fourCC("8k60")},
    {55.0, fourCC("Hp59"), fourCC("4k59"), fourCC("8k59")},
    {49.0, fourCC("Hp50"), fourCC("4k50"), fourCC("8k50")},
    {47.97, fourCC("Hp48"), fourCC("4k48"), fourCC("8k48")},
    {40.0, fourCC("Hp47"), fourCC("4k47"), fourCC("8k47")},
    {29.985, fourCC("Hp30"), fourCC("4k30"), fourCC("8k30")},
    {28.5, fourCC("Hp29"), fourCC("4k29"), fourCC("8k29")},
    {24.5, fourCC("Hp25"), fourCC("4k25"), fourCC("8k25")},
    {23.99, fourCC("24ps"), fourCC("4k24"), fourCC("8k24")},
    {-INFINITY, fourCC("23ps"), fourCC("4k23"), fourCC("8k23")},
};

struct FractionalRate {
    double fps;
    int64_t timeScale;
};

// The rates whose frames last 1001 ticks, tested in this order.
constexpr FractionalRate kFractionalRates[] = {{29.97, 30000}, {59.94, 60000}, {23.976, 24000}, {47.95, 48000}};
// Tight enough to keep whole rates out: 24 is 0.024 from 23.976 and 30 is 0.03 from 29.97, while
// 23.98 still matches.
constexpr double kFractionalRateTolerance = 0.02;

}  // namespace

uint32_t BMDDeviceSink::modeFromSpec(int32_t width, int32_t height, double fps) {
    // This size has three modes, so 55 and everything slower, 25 or 30 included, ends up as hp50.
    if (width == 1280 && height == 720)
        return fps > 59.97 ? fourCC("hp60") : fps > 55.0 ? fourCC("hp59") : fourCC("hp50");
    // Points at the column for the picture size, so one walk over the bands serves all three.
    uint32_t DisplayModeBand::*family = nullptr;
    if (width == 1920 && height == 1080)
        family = &DisplayModeBand::hd1080;
    else if (width == 3840 && height == 2160)
        family = &DisplayModeBand::uhd2160;
    else if (width == 7680 && height == 4320)
        family = &DisplayModeBand::uhd4320;
    else
        return kModeUnknown;
    for (const DisplayModeBand& band : kDisplayModeBands)
        if (fps > band.above) return band.*family;
    // A NaN rate gets here, as it compares false with every bound.
    return kModeUnknown;
}

BMDTimeBase BMDDeviceSink::makeTimeBase(double fps) {
    for (const FractionalRate& rate : kFractionalRates)
        if (std::fabs(fps - rate.fps) < kFractionalRateTolerance) return {rate.timeScale, 1001};
    // Other rates snap to the nearest whole number: 25 gives 25000/1000. Below 0.5 the time scale
    // becomes 0, which computeCadence answers with zeros.
    return {int64_t(std::lround(fps)) * 1000, 1000};
}

std::array<int32_t, 5> BMDDeviceSink::computeCadence(int64_t timeScale, int64_t frameDuration) {
    std::array<int32_t, 5> cadence{};
    if (timeScale <= 0 || frameDuration <= 0) return cadence;
    // Audio samples in five frames at 48 kHz. 30000/1001 gives 8008, shared out as 1602, 1602,
    // 1602, 1601, 1601, so the larger counts come first and the sum stays exact.
    const int64_t total = 240000 * frameDuration / timeScale;
    for (int64_t i = 0; i < 5; ++i) cadence[size_t(i)] = int32_t(total / 5 + (i < total % 5 ? 1 : 0));
    return cadence;
}

int32_t BMDDeviceSink::rowBytesFor(int32_t width, bool bgra) { return bgra ? width * 4 : (width + 47) / 48 * 128; }

}  // namespace orvelo::engine
