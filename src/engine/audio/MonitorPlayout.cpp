/*
 * Works out for each device buffer which ring frames may be heard, and plays, fades or withholds
 * them. render() clears the buffer, starts over after a rebuild or flush, measures what lies
 * beyond the delay, then takes one of three paths and publishes the read index last, which hands
 * the consumed slots back to the producer. The primed state and the fade's position carry over
 * from one buffer to the next.
 */
#include "engine/audio/MonitorPlayout.h"

#include <algorithm>

namespace orvelo::engine {

void MonitorPlayout::reset() {
    primed_ = false;
    fadeIn_ = 0;
}

MonitorPlayout::Fill MonitorPlayout::render(MonitorRing& ring, float* out, int64_t frames, int channels,
                                            int64_t delayFrames, int64_t flushMark) {
    const int lanes = ring.lanes();
    std::fill(out, out + frames * channels, 0.0F);
    if (channels != lanes) return {};

    if (ring.generation() != ringGeneration_) {
        ringGeneration_ = ring.generation();
        reset();
    }
    int64_t read = ring.readIndex();
    const int64_t write = ring.writeIndex();
    if (read < flushMark) {
        // The skip stops at the delay boundary: with write 10000, delay 4800 and mark 10000, a
        // read index of 2000 moves to 5200 and nothing is available. Later buffers come back here
        // until read reaches the mark.
        const int64_t skipTo = std::min(std::max<int64_t>(0, write - delayFrames), flushMark);
        read = std::max(read, skipTo);
        reset();
    }
    // The delay is the newest frames left in the ring.
    const int64_t available = std::max<int64_t>(0, write - delayFrames - read);
    const Fill fill{.available = available, .starved = available < frames};

    if (primed_ && fill.starved) {
        copyFadingOut(ring, read, fill.available, out, lanes);
        read += fill.available;
        reset();
    } else if (!primed_ && fill.available < kPrimeFrames) {
        // Silence, consuming nothing.
    } else {
        if (!primed_) {
            primed_ = true;
            fadeIn_ = kFadeInFrames;
        }
        copyFadingIn(ring, read, frames, out, lanes);
        read += frames;
    }
    ring.publishReadIndex(read);
    return fill;
}

void MonitorPlayout::copyFadingOut(const MonitorRing& ring, int64_t from, int64_t count, float* out, int lanes) const {
    // With 4 frames left the gains are 0.75, 0.5, 0.25 and 0; with none, the loop and its division
    // by count do not run.
    for (int64_t k = 0; k < count; ++k) {
        // The last frame reaches 0.
        const float gain = 1.0F - float(k + 1) / float(count);
        const float* frame = ring.frameAt(from + k);
        for (int lane = 0; lane < lanes; ++lane) out[k * lanes + lane] = frame[lane] * gain;
    }
}

void MonitorPlayout::copyFadingIn(const MonitorRing& ring, int64_t from, int64_t count, float* out, int lanes) {
    for (int64_t k = 0; k < count; ++k) {
        float gain = 1.0F;
        // Counts from 512 down to 1, for gains of 0, 1/512 and so on up to 511/512; a buffer
        // shorter than the fade leaves the rest to the next one.
        if (fadeIn_ > 0) {
            gain = 1.0F - float(fadeIn_) / float(kFadeInFrames);
            --fadeIn_;
        }
        const float* frame = ring.frameAt(from + k);
        for (int lane = 0; lane < lanes; ++lane) out[k * lanes + lane] = frame[lane] * gain;
    }
}

}  // namespace orvelo::engine
