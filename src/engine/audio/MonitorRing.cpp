/*
 * Carries frames from a producer to a consumer while a third thread may swap the storage under
 * them. Each side enters through an Access, which counts it in and checks the gate; rebuild()
 * shuts the gate, waits for the count to reach 0, swaps and opens again. The indices are running
 * frame counts, reduced to a slot only where samples are touched.
 */
#include "engine/audio/MonitorRing.h"

#include <algorithm>
#include <thread>

namespace orvelo::engine {

namespace {

constexpr float kInt32ToFloat = 1.0F / 2147483648.0F;

}  // namespace

MonitorRing::Access::Access(MonitorRing& ring) : ring_(ring), entered_(ring.enter()) {}

MonitorRing::Access::~Access() {
    // A refused side was already taken out of the count by enter(); a second decrement would upset
    // the count that rebuild() waits on.
    if (entered_) ring_.leave();
}

MonitorRing::MonitorRing() : samples_(std::make_unique<float[]>(size_t(kFrames) * 2)) {}

bool MonitorRing::enter() {
    inside_.fetch_add(1, std::memory_order_seq_cst);
    if (open_.load(std::memory_order_seq_cst)) return true;
    inside_.fetch_sub(1, std::memory_order_release);
    return false;
}

void MonitorRing::leave() { inside_.fetch_sub(1, std::memory_order_release); }

void MonitorRing::rebuild(int lanes, const std::function<void()>& alongside) {
    lanes = std::clamp(lanes, 1, kMaxLanes);
    // Allocated before the sides are turned away, so that they wait no longer than a swap.
    auto fresh = std::make_unique<float[]>(size_t(kFrames) * size_t(lanes));
    open_.store(false, std::memory_order_seq_cst);
    // A push or a device callback lasts microseconds.
    while (inside_.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    samples_ = std::move(fresh);
    lanes_.store(lanes, std::memory_order_relaxed);
    // Empties the ring by moving the read index up; the write index runs on, so frame numbers
    // noted before a rebuild can still be compared with later ones.
    readIndex_.store(writeIndex_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_relaxed);
    if (alongside) alongside();
    // This store also publishes the relaxed writes above to the next side that enters.
    open_.store(true, std::memory_order_seq_cst);
}

size_t MonitorRing::push(const int32_t* samples, size_t frames, int sourceLanes) {
    const int lanes = lanes_.load(std::memory_order_relaxed);
    const int copied = std::min(lanes, sourceLanes);
    // Acquire, so that the consumer has finished reading a slot before it is overwritten here.
    const int64_t read = readIndex_.load(std::memory_order_acquire);
    int64_t write = writeIndex_.load(std::memory_order_relaxed);
    size_t written = 0;
    // With 32760 frames waiting, a push of 20 writes 8 and drops the last 12.
    for (; written < frames && write - read < kFrames; ++written, ++write) {
        float* slot = &samples_[size_t(write % kFrames) * size_t(lanes)];
        const int32_t* source = samples + written * size_t(sourceLanes);
        for (int lane = 0; lane < copied; ++lane) slot[lane] = float(source[lane]) * kInt32ToFloat;
        std::fill(slot + copied, slot + lanes, 0.0F);
    }
    writeIndex_.store(write, std::memory_order_release);
    return written;
}

}  // namespace orvelo::engine
