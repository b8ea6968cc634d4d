/*
 * Holds the transport changes that need more than one plain store: starting and stopping a run,
 * clamping, and parking on a frame. Fields are separate atomics, so a method that sets several
 * does not change them as one step.
 */
#include "engine/playback/TransportState.h"

#include <algorithm>
#include <cmath>

namespace orvelo::engine {

namespace {

constexpr int kMinPlaybackRate = 1;
constexpr int kMaxPlaybackRate = 32;
constexpr double kClipGainFloorDb = -60.0;
constexpr double kClipGainCapDb = 24.0;
// At or below this the clip is muted outright rather than merely very quiet.
constexpr double kClipGainMuteDb = -59.5;

}  // namespace

void TransportState::beginRun() {
    playing_ = true;
    // Takes the request and clears it, so only this run starts paused.
    paused_ = startPaused_.exchange(false);
    // Nothing of this run is written yet.
    frameShownNext_ = -1;
    frameWrittenLast_ = -1;
    givenBackForOut_ = 0;
}

void TransportState::setClipGainDb(double db) {
    // NaN passes through std::clamp unchanged, so it is turned into 0 dB first.
    const double kept = std::isnan(db) ? 0.0 : std::clamp(db, kClipGainFloorDb, kClipGainCapDb);
    // For example, -20 dB gives 0.1 and +20 dB gives 10.
    clipGain_ = kept <= kClipGainMuteDb ? 0.0f : float(std::pow(10.0, kept / 20.0));
}

void TransportState::halt() {
    playing_ = false;
    paused_ = false;
}

bool TransportState::pause() {
    if (!playing_ || paused_) return false;
    paused_ = true;
    return true;
}

void TransportState::keepWithin(int64_t totalFrames) {
    if (totalFrames >= 1 && currentFrame_ >= totalFrames) currentFrame_ = totalFrames - 1;
}

void TransportState::parkAtClipEnd(int64_t totalFrames) {
    if (totalFrames < 1) return;
    const int64_t out = trimOut_;
    // OUT is exclusive: 100 frames with OUT at 40 park on 39.
    const int64_t end = out >= 1 ? std::min(totalFrames, out) : totalFrames;
    currentFrame_ = end - 1;
}

void TransportState::setRate(int rate) { rate_ = std::clamp(rate, kMinPlaybackRate, kMaxPlaybackRate); }

void TransportState::setTrims(int64_t inFrame, int64_t outFrame) {
    trimIn_ = inFrame;
    // Setting the same OUT again raises no flag.
    if (trimOut_.exchange(outFrame) != outFrame) trimOutMoved_ = true;
}

bool TransportState::pastTrimOut(int64_t frame) const {
    const int64_t out = trimOut_;
    return out >= 1 && frame >= out;
}

void TransportState::reportEnded() const {
    // Loaded once, so clearing the callback meanwhile cannot make this call a null pointer.
    if (const Callback ended = endedCallback_) ended();
}

}  // namespace orvelo::engine
