/*
 * Lets the emit thread hold a frame until an agreed engine clock instant. Arming only stores
 * atomics, and one of them, the instant, doubles as the state: zero means disarmed and kHold means
 * held with no instant yet. The waiting side polls it, so arming, re-arming or cancelling takes
 * effect during a hold without any wake-up. Once an instant is there, the wait takes it out of the
 * gate and sleeps towards it in shrinking steps.
 */
#include "engine/playback/StartGate.h"

#include <algorithm>
#include <climits>

#include "engine/base/EngineClock.h"
#include "engine/playback/PlaybackRun.h"
#include "engine/playback/TransportState.h"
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

void StartGate::armAt(int64_t instantNs) {
    // A minimum of 0 makes frames of every generation wait.
    minGeneration_ = 0;
    instantNs_ = instantNs;
}

void StartGate::armHold() {
    holdAskedNs_ = engineClockNs();
    armAt(kHold);
}

void StartGate::armAfterSeek(int64_t instantNs, int64_t currentGeneration) {
    // With generation 7 current, frames of 7 still pass and the first of 8 waits.
    minGeneration_ = uint64_t(currentGeneration) + 1;
    instantNs_ = instantNs;
}

int64_t StartGate::nsLeftBeforeInstant() const {
    const int64_t instant = instantNs_;
    if (instant == 0 || instant == kHold) return INT64_MAX;
    return std::max<int64_t>(instant - engineClockNs(), 0);
}

int64_t StartGate::nsLeftBeforeSeekLands(int64_t seekGeneration) const {
    // The instant first: it is stored after its minimum.
    const int64_t instant = instantNs_;
    // The match is exact, so a gate armed for another seek gives 0.
    if (instant == 0 || instant == kHold || minGeneration_ != uint64_t(seekGeneration)) return 0;
    return std::max<int64_t>(instant - engineClockNs(), 0);
}

int64_t StartGate::waitIfArmed(const char* label, uint64_t generation, const PlaybackRun& run,
                               const TransportState& transport) {
    // A frame from before the seek leaves the gate armed for the later one.
    if (instantNs_ == 0 || generation < minGeneration_) return 0;

    if (instantNs_ == kHold) {
        log::line("EMIT", log::format("%s: pipeline ready \u2014 holding for fire", label));
        if (const Callback ready = readyCallback_) ready();
        const int64_t holdStart = engineClockNs();
        while (instantNs_ == kHold && !run.stopRequested()) {
            // The later time counts: reached at 10 s and asked for again at 11 s, the hold ends
            // after 13.5 s.
            if (engineClockNs() - std::max(holdStart, holdAskedNs_.load()) > kHoldLimitNs) {
                log::line("SYNC-DIAG", log::format("%s: no fire instant within 2.5 s \u2014 releasing", label));
                instantNs_ = 0;
                return 0;
            }
            sleepForEngineNs(kHoldPollNs);
        }
    }

    // One gate serves one wait.
    const int64_t instant = instantNs_.exchange(0);
    // A cancel during the hold leaves 0 here and a stop request leaves kHold; neither is an
    // instant to wait for.
    if (instant < 1 || instant >= kHold) return 0;
    const int64_t ahead = instant - engineClockNs();
    if (ahead > 0) {
        log::line("EMIT", log::format("%s: holding for start gate (+%.1f ms)", label, double(ahead) / 1e6));
        while (!run.stopRequested()) {
            const int64_t now = engineClockNs();
            const int64_t remaining = instant - now;
            if (remaining <= 0) break;
            // The last few microseconds are spun: a sleep's wake-up comes late by about as much.
            if (remaining <= kSpinWindowNs) continue;
            // With 10 ms left this sleeps 0.5 ms, with 1 ms left 0.1 ms, and with 0.15 ms left
            // only 0.07 ms, to where the spin begins.
            sleepUntilEngineNs(
                now + std::min(remaining - kSpinWindowNs, remaining > kFineWindowNs ? kCoarsePollNs : kFinePollNs));
        }
        log::line("SYNC-DIAG",
                  log::format("%s gate released wall=%lld frame=%lld", label, static_cast<long long>(engineClockNs()),
                              static_cast<long long>(transport.frame())));
    } else {
        log::line("SYNC-DIAG", log::format("%s gate was already past (+%.1f ms late) wall=%lld frame=%lld", label,
                                           double(-ahead) / 1e6, static_cast<long long>(engineClockNs()),
                                           static_cast<long long>(transport.frame())));
        return instant;
    }
    return 0;
}

}  // namespace orvelo::engine
