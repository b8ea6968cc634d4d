#include "engine/playback/ReverseOutputPacing.h"

#include <cmath>

#include "engine/output/IDeviceSink.h"

namespace orvelo::engine {

namespace {

// Frames queued ahead of the slot on air: enough to ride out a late write, few enough
// that reverse play answers the operator within a few frames.
constexpr int32_t kQueueDepth = 3;

}  // namespace

ReverseOutputPacing::ReverseOutputPacing(IDeviceSink& device, double outputRate, double clipRate)
    : device_(device), slotsPerPicture_(outputRate > 0 && clipRate > 0 ? outputRate / clipRate : 1.0) {}

bool ReverseOutputPacing::knowsQueue() const { return device_.deviceBufferCapacity() > 0; }

int ReverseOutputPacing::slotsForNextPicture() {
    owedSlots_ += slotsPerPicture_;
    const int slots = int(std::floor(owedSlots_));
    owedSlots_ -= slots;
    return slots;
}

void ReverseOutputPacing::awaitSlot() {
    if (device_.deviceBufferLevel() >= kQueueDepth) device_.waitForNextFrameTime();
}

}  // namespace orvelo::engine
