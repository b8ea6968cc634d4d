#include "devices/aja/SimulatedRing.h"

#include <algorithm>

namespace orvelo::devices::aja {

bool SimulatedRing::initForOutput(int32_t startFrame, int32_t endFrame, bool withTimecode, uint64_t verticalInterrupt) {
    // One frame is always on the output, so a ring needs two to take any.
    if (startFrame < 0 || endFrame <= startFrame || endFrame >= kCardFrames) return false;
    *this = SimulatedRing();
    state_ = AjaAutoCirculateState::Initializing;
    startFrame_ = startFrame;
    endFrame_ = endFrame;
    withTimecode_ = withTimecode;
    lastInterrupt_ = verticalInterrupt;
    return true;
}

bool SimulatedRing::start(uint64_t verticalInterrupt) {
    if (state_ != AjaAutoCirculateState::Initializing) return false;
    state_ = AjaAutoCirculateState::Running;
    lastInterrupt_ = verticalInterrupt;
    return true;
}

void SimulatedRing::stop() { state_ = AjaAutoCirculateState::Disabled; }

void SimulatedRing::flush(bool clearDropCount) {
    nextWrite_ = nextShow_;
    if (clearDropCount) dropped_ = 0;
}

void SimulatedRing::advanceTo(uint64_t verticalInterrupt) {
    if (verticalInterrupt <= lastInterrupt_) return;
    const uint64_t elapsed = verticalInterrupt - lastInterrupt_;
    lastInterrupt_ = verticalInterrupt;
    if (state_ != AjaAutoCirculateState::Running) return;
    const uint64_t shown = std::min<uint64_t>(elapsed, nextWrite_ - nextShow_);
    if (shown > 0) {
        nextShow_ += shown;
        activeFrame_ = cardFrameAt(nextShow_ - 1);
        processed_ += shown;
        flowing_ = true;
    }
    // The card shows its last frame again at every interrupt the host left without one.
    if (flowing_) dropped_ += elapsed - shown;
}

int32_t SimulatedRing::queueFrame(uint64_t verticalInterrupt) {
    advanceTo(verticalInterrupt);
    if (state_ != AjaAutoCirculateState::Initializing && state_ != AjaAutoCirculateState::Running) return -1;
    // One card frame is always on the output, so the host may fill the others.
    if (nextWrite_ - nextShow_ >= uint64_t(size() - 1)) return -1;
    ++transfers_;
    return cardFrameAt(nextWrite_++);
}

AjaAutoCirculateStatus SimulatedRing::status() const {
    AjaAutoCirculateStatus status;
    status.state = state_;
    if (state_ == AjaAutoCirculateState::Disabled) return status;
    status.startFrame = startFrame_;
    status.endFrame = endFrame_;
    status.activeFrame = activeFrame_;
    status.bufferLevel = uint32_t(nextWrite_ - nextShow_);
    status.framesProcessed = processed_;
    status.framesDropped = dropped_;
    return status;
}

}  // namespace orvelo::devices::aja
