/*
 * Builds pre-rolled readers and guards the single slot they wait in. A pre-roll calls begin() or
 * beginLoopPreroll(), which empties the slot and answers a generation, does its slow work without
 * the lock, and hands the result to an install method with that generation. Emptying the slot
 * raises the generation, so a late result is refused and stays with its caller. Clips and readers
 * are swapped or moved out to the caller, so their destruction does not run under the mutex.
 */
#include "engine/playback/NextClipSlot.h"

#include <algorithm>
#include <utility>

#include "engine/base/FourCC.h"
#include "engine/media/MediaProbe.h"
#include "engine/picture/PictureConverter.h"
#include "engine/playback/LiveFrameCache.h"
#include "engine/playback/NextClipHandoff.h"
#include "engine/playback/StartNudge.h"
#include "log/Log.h"

namespace orvelo::engine {

PrerollTarget prerollTargetOf(const NextClip& clip, uint64_t generation) {
    return PrerollTarget{.path = clip.path,
                         .asset = clip.asset,
                         .videoTrackIndex = clip.videoTrackIndex,
                         .inFrame = clip.inFrame,
                         .frameRate = clip.info.frameRate,
                         .durationSeconds = clip.info.duration,
                         .audioPlans = clip.audioPlans,
                         .linkedAudioPath = clip.linkedAudioPath,
                         .generation = generation};
}

PreRolledReader preRollReader(const PrerollTarget& target, const std::atomic<bool>* giveUp,
                              std::unique_ptr<PictureConverter> converter) {
    PreRolledReader preroll;
    std::string error;
    auto reader = target.asset
                      ? ClipReader::create(target.asset, target.videoTrackIndex, kPixelFormatV210, error, giveUp)
                      : ClipReader::create(target.path, target.videoTrackIndex, kPixelFormatV210, error, giveUp);
    if (!reader) {
        log::warning("PRELOAD", "Pre-roll reader create failed: " + error);
        return preroll;
    }
    if (converter) reader->reuseConverter(std::move(converter));
    // An unset IN is -1 and counts as frame 0.
    const int64_t inFrame = std::max<int64_t>(target.inFrame, 0);
    double startSeconds = 0;
    if (inFrame > 0 && target.frameRate > 0) {
        // Frame 50 at 25 fps gives 2.0 s plus the nudge. The nudged time is what is compared with
        // the duration, so an IN just before the end can also fall back to 0.
        const double nudged = double(inFrame) / target.frameRate + startNudge(target.frameRate);
        // An IN at or past the end opens at the start, as a parked frame does.
        if (nudged < target.durationSeconds) startSeconds = nudged;
    }
    std::optional<ReadSample> first;
    if (reader->start(startSeconds)) first = reader->readNext();
    if (!first) {
        log::warning("PRELOAD", "Pre-roll startReading failed: " + describeAvError(reader->lastErrorCode()));
        return preroll;
    }
    preroll.reader = std::move(reader);
    preroll.firstSample = std::move(first);
    // Follows the start that was really used: after the fallback to 0 the first picture is frame
    // 0, whatever IN was asked for.
    preroll.firstFrame = startSeconds > 0 ? inFrame : 0;
    preroll.startSeconds = startSeconds;
    log::line("PRELOAD", log::format("Pre-rolled AssetReader at %.6fs (frame %lld)", startSeconds,
                                     static_cast<long long>(preroll.firstFrame)));
    // Computed from the frame without the nudge, so frame 50 at 25 fps starts the sound at exactly
    // 2.0 s.
    const double audioStart = target.frameRate > 0 ? double(preroll.firstFrame) / target.frameRate : 0.0;
    preroll.audio = preRollAudio(target.path, target.audioPlans, target.linkedAudioPath, audioStart, giveUp);
    return preroll;
}

void logPreRollSuperseded(const std::string& path) {
    log::line("PRELOAD", "A newer pre-roll or a clear came meanwhile; dropping the pre-roll of " + path);
}

uint64_t NextClipSlot::begin(double gainDb, bool cueBlack, NextClip& previous) {
    std::lock_guard lock(mutex_);
    previous = emptyLocked();
    // Stored after emptyLocked(), which clears the start-in-black flag and would wipe the new
    // value.
    gainDb_ = gainDb;
    cueBlack_ = cueBlack;
    return generation_;
}

bool NextClipSlot::install(uint64_t generation, NextClip& clip) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
    std::swap(clip_, clip);
    publishOccupied();
    return true;
}

// The caller sets `fromCache` to false beforehand, since it is only written on a hit, and passes a
// clip with a synthetic v210 picture. The cache lookup and the swap share one hold of the mutex,
// so replaceLive() cannot run between them and have its picture overwritten by an older one.
bool NextClipSlot::installLivePage(uint64_t generation, NextClip& clip, const LiveFrameCache& cache, bool& fromCache) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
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
    // A loop pre-roll or a still with the same path must not take pushed pictures, hence the test
    // of the live flag besides the key.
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
    // The generation alone is not enough: begin() hands it out while the slot is still empty, and
    // a synthetic clip has no use for a reader.
    if (generation != generation_ || !clip_.occupied() || clip_.synth) return false;
    std::swap(clip_.preroll, preroll);
    return true;
}

std::optional<PrerollTarget> NextClipSlot::prerollTarget() const {
    std::lock_guard lock(mutex_);
    if (!clip_.occupied() || clip_.synth) return std::nullopt;
    return prerollTargetOf(clip_, generation_);
}

NextClip NextClipSlot::takeClip() {
    std::lock_guard lock(mutex_);
    return emptyLocked();
}

NextClip NextClipSlot::takeNextClip() {
    std::lock_guard lock(mutex_);
    if (clip_.loopPreroll) return {};
    return emptyLocked();
}

std::optional<WindowSource> NextClipSlot::windowSource() const {
    std::lock_guard lock(mutex_);
    if (!clip_.occupied() || (!clip_.synth && !clip_.preroll.reader)) return std::nullopt;
    return WindowSource{.loopPreroll = clip_.loopPreroll,
                        .inFrame = clip_.inFrame,
                        .frameRate = clip_.synth ? clip_.synth->rate : clip_.info.frameRate,
                        .fadeInSeconds = clip_.fadeInSeconds};
}

RetainedPixelBuffer NextClipSlot::pullWindowPicture() {
    std::lock_guard lock(mutex_);
    if (clip_.synth) return clip_.synth->pictures.v210;
    PreRolledReader& preroll = clip_.preroll;
    if (!preroll.reader || !preroll.firstSample || !preroll.firstSample->picture) return {};
    // Reads one picture ahead: with frame 50 waiting, the call returns 50, then holds 51 and sets
    // firstFrame to 51. When the read yields nothing, this picture is still returned and the next
    // call answers empty.
    RetainedPixelBuffer picture = std::move(preroll.firstSample->picture);
    preroll.firstSample = preroll.reader->readNext();
    ++preroll.firstFrame;
    return picture;
}

PreRolledAudio NextClipSlot::takeWindowAudio() {
    std::lock_guard lock(mutex_);
    return std::exchange(clip_.preroll.audio, {});
}

bool NextClipSlot::keepForRequest(const PrerollRequest& request, bool cueBlack) {
    std::lock_guard lock(mutex_);
    // A match leaves the generation alone, so a reader still being built for the occupant can be
    // installed afterwards. The gain is not compared or stored.
    if (!clip_.isNextClip() || clip_.path != request.path || clip_.linkedAudioPath != request.linkedAudioPath ||
        clip_.inFrame != request.inFrame || clip_.outFrame != request.outFrame || clip_.loop != request.loop)
        return false;
    cueBlack_ = cueBlack;
    return true;
}

std::optional<uint64_t> NextClipSlot::beginLoopPreroll(NextClip& previous) {
    std::lock_guard lock(mutex_);
    if (clip_.isNextClip()) return std::nullopt;
    previous = emptyLocked();
    return generation_;
}

bool NextClipSlot::installLoopPreroll(uint64_t generation, NextClip& clip, int64_t inFrame) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
    clip.loopPreroll = true;
    std::swap(clip_, clip);
    loopInFrame_ = inFrame;
    loopReady_ = true;
    // Nothing is published here: the emptying that gave out this generation already published that
    // no next clip waits, and a loop pre-roll does not count as one.
    return true;
}

bool NextClipSlot::holdsLoopPreroll() const {
    std::lock_guard lock(mutex_);
    return clip_.loopPreroll;
}

std::optional<NextClip> NextClipSlot::takeLoopPreroll() {
    std::lock_guard lock(mutex_);
    if (!clip_.loopPreroll) return std::nullopt;
    return emptyLocked();
}

bool NextClipSlot::occupied() const {
    std::lock_guard lock(mutex_);
    return clip_.isNextClip();
}

bool NextClipSlot::setLoop(bool loop) {
    std::lock_guard lock(mutex_);
    if (!clip_.isNextClip()) return false;
    clip_.loop = loop;
    return true;
}

double NextClipSlot::takeGainDb() {
    std::lock_guard lock(mutex_);
    // Emptying the slot leaves the gain in place, so it can still be taken after takeClip(). A
    // second call answers 0 dB.
    return std::exchange(gainDb_, 0.0);
}

// Called with the mutex held, so that the published flag changes in the same order as the slot.
void NextClipSlot::publishOccupied() { handoff_.setNextClipPreRolled(clip_.isNextClip()); }

NextClip NextClipSlot::emptyLocked() {
    NextClip taken = std::move(clip_);
    // Moving from a clip leaves its plain members, such as loopPreroll and the frame numbers, at
    // their old values, so a fresh clip is assigned.
    clip_ = NextClip{};
    // If begin() answered 5 and the slot is then cleared, the generation becomes 6 and an install
    // carrying 5 is refused.
    ++generation_;
    cueBlack_ = false;
    windowFramesConsumed_ = 0;
    hardCut_ = false;
    loopReady_ = false;
    loopInFrame_ = -1;
    publishOccupied();
    return taken;
}

}  // namespace orvelo::engine
