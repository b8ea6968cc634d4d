#pragma once

// The device side of the monitor: fills each buffer the sound device asks for from the
// ring, holding back the newest `delay` frames. It waits until kPrimeFrames frames
// beyond the delay are buffered, fades in over kFadeInFrames, and when the ring runs dry
// fades what is left out to 0 and primes again. A flush mark skips sound buffered
// before it (a clip was loaded or started).
//
// No lock: owned by the device's callback thread; it starts over by itself when the
// ring was rebuilt.

#include <cstdint>

#include "engine/audio/MonitorRing.h"

namespace orvelo::engine {

class MonitorPlayout {
public:
    static constexpr int64_t kPrimeFrames = 3072;
    static constexpr int32_t kFadeInFrames = 512;

    // What one buffer found, for the diagnostics.
    struct Fill {
        int64_t available = 0;
        bool starved = false;
    };

    bool primed() const { return primed_; }

    // Fills `frames` frames of `channels` interleaved samples from `ring` (inside an
    // Access); a buffer whose channel count is not the ring's gets silence.
    Fill render(MonitorRing& ring, float* out, int64_t frames, int channels, int64_t delayFrames, int64_t flushMark);

private:
    // Not primed, no fade running.
    void reset();
    void copyFadingOut(const MonitorRing& ring, int64_t from, int64_t count, float* out, int lanes) const;
    void copyFadingIn(const MonitorRing& ring, int64_t from, int64_t count, float* out, int lanes);

    uint64_t ringGeneration_ = 0;
    bool primed_ = false;
    int32_t fadeIn_ = 0;
};

}  // namespace orvelo::engine
