/*
 * Passes pre-rolled clips from the threads that prepare them to the switch. begin empties the slot
 * and issues a generation, the install calls compare theirs with it, and takeClip advances it as
 * it hands the clip over. Contents are swapped or moved out to the caller, which keeps costly
 * destruction out of the mutex. Changes of occupancy are published before the lock is released, so
 * the handoff sees them in order.
 */
#include "engine/NextClipSlot.h"

#include <utility>

#include "engine/LiveFrameCache.h"
#include "engine/NextClipHandoff.h"
#include "log/Log.h"

namespace orvelo::engine {

PrerollTarget prerollTargetOf(const NextClip& clip, uint64_t generation) {
    return PrerollTarget{.path = clip.path,
                         .videoTrackIndex = clip.videoTrackIndex,
                         .inFrame = clip.inFrame,
                         .frameRate = clip.info.frameRate,
                         .durationSeconds = clip.info.duration,
                         .generation = generation};
}

void logPreRollSuperseded(const std::string& path) {
    log::line("PRELOAD", "A newer pre-roll or a clear came meanwhile; dropping the pre-roll of " + path);
}

uint64_t NextClipSlot::begin(double gainDb, bool cueBlack, NextClip& previous) {
    std::lock_guard lock(mutex_);
    gainDb_ = gainDb;
    cueBlack_ = cueBlack;
    previous = std::move(clip_);
    // A moved-from optional stays engaged and a moved-from string has no specified value, so
    // without this reset occupied() could still answer true.
    clip_ = NextClip{};
    publishOccupied();
    return ++generation_;
}

bool NextClipSlot::install(uint64_t generation, NextClip& clip) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
    // A plain assignment would destroy the old reader and file under the lock; the swap leaves
    // that to the caller.
    std::swap(clip_, clip);
    publishOccupied();
    return true;
}

bool NextClipSlot::installLivePage(uint64_t generation, NextClip& clip, const LiveFrameCache& cache, bool& fromCache) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
    // The caller must pass a clip whose synth and v210 picture are set, since both are
    // dereferenced unchecked. On a cache miss `fromCache` keeps the caller's value.
    const RetainedPixelBuffer& v210 = clip.synth->pictures.v210;
    SynthPictures newer;
    if (cache.copy(clip.path, v210->width(), v210->height(), newer)) {
        clip.synth->pictures = std::move(newer);
        fromCache = true;
    }
    std::swap(clip_, clip);
    publishOccupied();
    return true;
}

bool NextClipSlot::replaceLive(const std::string& key, SynthPictures& pictures) {
    std::lock_guard lock(mutex_);
    // No generation is involved: the path, the live flag and the raster decide the match, and on a
    // mismatch `pictures` stays as it was.
    if (!clip_.synth || !clip_.synth->live || clip_.path != key) return false;
    const RetainedPixelBuffer& waiting = clip_.synth->pictures.v210;
    if (!waiting || !pictures.v210 || waiting->width() != pictures.v210->width() ||
        waiting->height() != pictures.v210->height())
        return false;
    std::swap(clip_.synth->pictures, pictures);
    return true;
}

bool NextClipSlot::installReader(uint64_t generation, PreRolledReader& preroll) {
    std::lock_guard lock(mutex_);
    // begin leaves the slot without an asset, so a reader is accepted only after its movie has
    // been installed.
    if (generation != generation_ || !clip_.asset) return false;
    std::swap(clip_.preroll, preroll);
    return true;
}

std::optional<PrerollTarget> NextClipSlot::prerollTarget() const {
    std::lock_guard lock(mutex_);
    if (!clip_.occupied() || !clip_.asset) return std::nullopt;
    // The current generation is handed out without advancing it, so a rebuilt reader can still be
    // installed for the same occupant.
    return prerollTargetOf(clip_, generation_);
}

NextClip NextClipSlot::takeClip() {
    std::lock_guard lock(mutex_);
    NextClip taken = std::move(clip_);
    clip_ = NextClip{};
    // gainDb_ is not reset here, because takeGainDb collects it separately.
    ++generation_;
    cueBlack_ = false;
    windowFramesConsumed_ = 0;
    publishOccupied();
    return taken;
}

bool NextClipSlot::occupied() const {
    std::lock_guard lock(mutex_);
    return clip_.occupied();
}

bool NextClipSlot::setLoop(bool loop) {
    std::lock_guard lock(mutex_);
    if (clip_.path.empty()) return false;
    clip_.loop = loop;
    return true;
}

double NextClipSlot::takeGainDb() {
    std::lock_guard lock(mutex_);
    // A second call without a new pre-roll gets 0 dB, which is unity gain.
    return std::exchange(gainDb_, 0.0);
}

// Call with mutex_ held. It asks clip_ directly because the slot's own occupied() would lock the
// non-recursive mutex again.
void NextClipSlot::publishOccupied() { handoff_.setNextClipPreRolled(clip_.occupied()); }

}  // namespace orvelo::engine
