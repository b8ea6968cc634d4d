// The AJA sink's format questions: which card format a raster and rate become, whether
// the card can output it, whether its reference can lock it, and where the output's
// frame grid lies.

#include "engine/output/aja/AJADeviceSink.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvelo::engine {

using namespace devices::aja;

namespace {

// Rate columns of the format table.
enum RateColumn { k60, k5994, k50, k30, k2997, k25, k24, k2398, kRateColumns };

struct RateColumnBand {
    double low;
    double high;
    RateColumn column;
};

constexpr std::array kRateColumnBands = {
    RateColumnBand{59.99, 60.01, k60}, RateColumnBand{59.94, 59.95, k5994}, RateColumnBand{49.99, 50.01, k50},
    RateColumnBand{29.99, 30.01, k30}, RateColumnBand{29.97, 29.98, k2997}, RateColumnBand{25.0, 25.1, k25},
    RateColumnBand{24.0, 24.1, k24},   RateColumnBand{23.97, 23.99, k2398},
};

RateColumn rateColumnOf(double fps) {
    for (const RateColumnBand& band : kRateColumnBands) {
        if (fps >= band.low && fps <= band.high) return band.column;
    }
    if (fps >= 45) return k50;
    if (fps >= 27.5) return k2997;
    return k2398;
}

enum RasterClass { kHd, k2K, kUhd, k4K };

RasterClass rasterClassOf(int width, int height) {
    const bool tall = height >= 1621;
    // 2K and 4K widths alternate with HD and UHD ones across the width bands.
    const bool dciWidth = (width >= 1985 && width <= 2944) || width >= 3969;
    if (dciWidth) return tall ? k4K : k2K;
    return tall ? kUhd : kHd;
}

using F = AjaVideoFormat;
constexpr std::array<std::array<F, kRateColumns>, 4> kFormatTable = {{
    {F::F1080p6000A, F::F1080p5994A, F::F1080p5000A, F::F1080p3000, F::F1080p2997, F::F1080p2500, F::F1080p2400,
     F::F1080p2398},
    {F::F1080p2K6000A, F::F1080p2K5994A, F::F1080p2K5000A, F::F1080p2K3000, F::F1080p2K2997, F::F1080p2K2500,
     F::F1080p2K2400, F::F1080p2K2398},
    {F::F4x1920x1080p6000, F::F4x1920x1080p5994, F::F4x1920x1080p5000, F::F4x1920x1080p3000, F::F4x1920x1080p2997,
     F::F4x1920x1080p2500, F::F4x1920x1080p2400, F::F4x1920x1080p2398},
    {F::F4x2048x1080p6000, F::F4x2048x1080p5994, F::F4x2048x1080p5000, F::F4x2048x1080p3000, F::F4x2048x1080p2997,
     F::F4x2048x1080p2500, F::F4x2048x1080p2400, F::F4x2048x1080p2398},
}};

struct ReferenceBand {
    double low;
    double high;
    bool highInclusive;
    AjaFrameRate rate;
};

constexpr std::array kReferenceBands = {
    ReferenceBand{59.99, 60.01, true, AjaFrameRate::R6000},  ReferenceBand{59.93, 59.95, true, AjaFrameRate::R5994},
    ReferenceBand{49.99, 50.01, true, AjaFrameRate::R5000},  ReferenceBand{47.99, 48.01, true, AjaFrameRate::R4800},
    ReferenceBand{47.94, 47.96, true, AjaFrameRate::R4795},  ReferenceBand{29.99, 30.01, true, AjaFrameRate::R3000},
    ReferenceBand{29.96, 29.98, true, AjaFrameRate::R2997},  ReferenceBand{24.99, 25.01, true, AjaFrameRate::R2500},
    ReferenceBand{23.985, 24.05, true, AjaFrameRate::R2400}, ReferenceBand{23.955, 23.985, false, AjaFrameRate::R2398},
};

constexpr int kHighestSupportedHeight = 2160;

}  // namespace

AjaVideoFormat AJADeviceSink::selectFormat(int width, int height, double fps) {
    return kFormatTable[rasterClassOf(width, height)][rateColumnOf(fps)];
}

AjaFrameRate AJADeviceSink::referenceFrameRateFor(double fps) {
    for (const ReferenceBand& band : kReferenceBands) {
        if (fps >= band.low && (band.highInclusive ? fps <= band.high : fps < band.high)) return band.rate;
    }
    return AjaFrameRate::Unknown;
}

bool AJADeviceSink::supportsOutputFormat(const VideoFormatSpec& spec) const {
    if (!opened_ || spec.height > kHighestSupportedHeight) return false;
    return card_->canDoVideoFormat(selectFormat(spec.width, spec.height, spec.fps));
}

int AJADeviceSink::referenceLockCheck(double clipFps, double* referenceFps) const {
    if (!opened_) return -1;
    const AjaFrameRate referenceRate = frameRateOf(card_->referenceVideoFormat());
    const AjaFrameRate wanted = referenceFrameRateFor(clipFps);
    if (referenceRate == AjaFrameRate::Unknown || wanted == AjaFrameRate::Unknown) return -1;
    if (referenceFps) *referenceFps = framesPerSecond(referenceRate);
    return isMultiFormatCompatible(wanted, referenceRate) ? 0 : 1;
}

int64_t AJADeviceSink::wallClockNs() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    return int64_t(wall.tv_sec) * 1'000'000'000 + wall.tv_nsec;
}

// The first frame boundary at least leadMs after the card's next interrupt, plus half a
// frame, so that a start scheduled there falls mid-frame.
int64_t AJADeviceSink::alignedPlayDeadlineWallNs(double leadMs) const {
    if (!opened_) return 0;
    const double rate = framesPerSecond(frameRateOf(videoFormat_));
    if (rate <= 0) return 0;
    const int64_t period = std::llround(1e9 / rate);
    // The grid comes from the latest interrupt the frame writers waited for: the caller (an
    // operator's command on the main thread, under the engine's sink lock) never waits for
    // the card but the first time after a format change.
    int64_t interrupt = lastInterruptWallNs_.load();
    if (interrupt == 0) {
        if (!card_->waitForOutputVerticalInterrupt(channel_)) return 0;
        interrupt = wallClockNs();
        lastInterruptWallNs_ = interrupt;
    }
    const int64_t now = std::max(wallClockNs(), interrupt);
    const int64_t nextInterrupt = now - (now - interrupt) % period + period;
    // A lead below zero would land before the interrupt; it counts as none.
    const int64_t lead = period - 1 + std::llround(std::max(leadMs, 0.0) * 1e6);
    return nextInterrupt + (lead - lead % period) + period / 2;
}

bool AJADeviceSink::isDevicePhysicallyPresent() const { return opened_ && card_->reference().has_value(); }

}  // namespace orvelo::engine
