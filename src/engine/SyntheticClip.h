#pragma once

// Whether a synthetic clip (a still image, an audio-only file or a live page, played
// from pictures the engine makes rather than from a movie's reader) is the current
// clip, and the generation that tells a late picture of such a clip from a current one.
//
// No lock: atomics.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

// Not built yet: loading refuses synthetic clips, so none is ever current.
class SyntheticClip {
public:
    bool isCurrent() const { return current_; }
    void setCurrent(bool current) { current_ = current; }

    int64_t generation() const { return generation_; }
    // A new picture or clip: pictures made for an earlier generation are late.
    int64_t advanceGeneration() { return ++generation_; }
    // A picture made for `generation` (0: for whatever is current) may still be shown.
    bool stillWanted(int64_t generation) const { return generation == 0 || generation == generation_; }

private:
    std::atomic<bool> current_{false};
    std::atomic<int64_t> generation_{0};
};

}  // namespace orvelo::engine
