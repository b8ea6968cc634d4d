#pragma once

// The synthetic clip now current (a still image, an audio-only file or a live page,
// played from one picture the engine makes rather than from a movie's reader): that
// picture in v210 for the output and in 32BGRA for the preview, the live page's key, the
// rate the picture was made for, the generation that tells a late picture of such a clip
// from a current one, and the count of first-frame cues under way.
//
// Lock: its own mutex guards the pictures, the key and the rate. The live frame cache's
// mutex may be taken inside it; nothing else is. Flags, the generation and the cue
// count are atomics.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/base/PixelBuffer.h"

namespace orvelo::engine {

class LiveFrameCache;

// One synthetic picture in both forms the engine keeps it in.
struct SynthPictures {
    RetainedPixelBuffer v210;
    RetainedPixelBuffer bgra;
};

class SyntheticClip {
public:
    bool isCurrent() const { return current_; }
    void setCurrent(bool current) { current_ = current; }
    bool isLive() const { return live_; }

    int64_t generation() const { return generation_; }
    // A new picture or clip: pictures made for an earlier generation are late.
    int64_t advanceGeneration() { return ++generation_; }
    // A picture made for `generation` (0: for whatever is current) may still be shown.
    bool stillWanted(int64_t generation) const { return generation == 0 || generation == generation_; }

    // Makes a clip of `pictures` current, made for `rate`; `liveKey` is empty but for a
    // live page. A new generation. With `cache`, a live page takes the cache's newest
    // picture of the same size instead (true), so that no push is lost meanwhile.
    bool install(SynthPictures pictures, const std::string& liveKey, double rate,
                 const LiveFrameCache* cache = nullptr);
    // No synthetic clip is current any more; a new generation.
    void release();
    // The v210 picture every frame of the clip shows; empty without a clip.
    RetainedPixelBuffer picture() const;
    // Both pictures with the generation they belong to.
    SynthPictures pictures(int64_t& generation) const;
    double rate() const;
    // A pushed picture of the live page `key`, while it is current with pictures of the
    // same size: it replaces them. The generation after the replacement, else 0.
    int64_t replaceLive(const std::string& key, SynthPictures pictures);

    // A first-frame cue is under way: live pictures keep off the output meanwhile.
    void beginCue() { ++cuesInProgress_; }
    void endCue() { --cuesInProgress_; }
    bool cueInProgress() const { return cuesInProgress_ > 0; }

private:
    mutable std::mutex mutex_;
    SynthPictures pictures_;
    std::string liveKey_;
    double rate_ = 0;
    std::atomic<bool> current_{false};
    std::atomic<bool> live_{false};
    std::atomic<int64_t> generation_{0};
    std::atomic<int32_t> cuesInProgress_{0};
};

}  // namespace orvelo::engine
