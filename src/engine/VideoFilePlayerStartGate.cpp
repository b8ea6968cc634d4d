// The emit thread's wait at an armed start gate: the first frame of a run (or of a
// resume) leaves at a shared instant of the engine clock, so that several outputs
// start together.

#include <climits>

#include "engine/EngineClock.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr int64_t kHoldPollNs = 200'000;
constexpr int64_t kHoldLimitNs = 2'500'000'000;
constexpr int64_t kCoarsePollNs = 500'000;
constexpr int64_t kFinePollNs = 100'000;
constexpr int64_t kFineWindowNs = 2'000'000;
constexpr int64_t kSpinWindowNs = 80'000;
constexpr int64_t kHold = INT64_MAX;

}  // namespace

void VideoFilePlayer::Impl::waitForStartGateIfArmed(const char* label, uint64_t generation) {
    if (startGateInstantNs == 0 || generation < startGateMinGeneration) return;

    if (startGateInstantNs == kHold) {
        log::line("EMIT", log::format("%s: pipeline ready \u2014 holding for fire", label));
        if (Callback ready = gateReadyCallback) ready();
        const int64_t holdStart = engineClockNs();
        while (startGateInstantNs == kHold && !stopRequested) {
            if (engineClockNs() - holdStart > kHoldLimitNs) {
                log::line("SYNC-DIAG", log::format("%s: no fire instant within 2.5 s \u2014 releasing", label));
                startGateInstantNs = 0;
                return;
            }
            sleepForEngineNs(kHoldPollNs);
        }
    }

    // One gate serves one wait.
    const int64_t instant = startGateInstantNs.exchange(0);
    if (instant < 1 || instant >= kHold) return;
    const int64_t ahead = instant - engineClockNs();
    if (ahead > 0) {
        log::line("EMIT", log::format("%s: holding for start gate (+%.1f ms)", label, double(ahead) / 1e6));
        while (!stopRequested) {
            const int64_t now = engineClockNs();
            const int64_t remaining = instant - now;
            if (remaining <= 0) break;
            // The last few microseconds are spun: a sleep's wake-up comes late by about as much.
            if (remaining <= kSpinWindowNs) continue;
            sleepUntilEngineNs(now + std::min(remaining - kSpinWindowNs, remaining > kFineWindowNs ? kCoarsePollNs : kFinePollNs));
        }
        log::line("SYNC-DIAG", log::format("%s gate released wall=%lld frame=%lld", label,
                                          static_cast<long long>(engineClockNs()),
                                          static_cast<long long>(currentFrame.load())));
    } else {
        log::line("SYNC-DIAG", log::format("%s gate was already past (+%.1f ms late) wall=%lld frame=%lld", label,
                                          double(-ahead) / 1e6, static_cast<long long>(engineClockNs()),
                                          static_cast<long long>(currentFrame.load())));
    }
}

}  // namespace orvelo::engine
