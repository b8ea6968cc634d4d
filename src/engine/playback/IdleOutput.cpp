#include "engine/playback/IdleOutput.h"

#include <chrono>
#include <thread>

#include "engine/playback/SinkSlot.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

// How often the thread looks again while there is no ready device to feed.
constexpr auto kNoDevicePoll = std::chrono::milliseconds(50);

}  // namespace

IdleOutput::~IdleOutput() { stop(); }

void IdleOutput::start() {
    std::lock_guard lock(controlMutex_);
    if (running() || thread_.active()) return;
    stopRequested_.store(false, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    thread_.start([this] { loop(); }, PlaybackThreadRole::IdleOutput);
}

void IdleOutput::stop() {
    std::lock_guard lock(controlMutex_);
    if (!thread_.active() && !running()) return;
    stopRequested_.store(true, std::memory_order_release);
    sink_.abortWaits();
    thread_.join();
}

void IdleOutput::loop() {
    log::line("IDLE", "Idle output thread started");
    while (!stopRequested_.load(std::memory_order_acquire)) {
        IDeviceSink* device = sink_.deviceForIdle();
        // A stalled device is still offered frames: the first it takes makes it ready again.
        if (device != nullptr && (device->isReady() || device->isStalled())) {
            device->waitForNextFrameTime();
            if (stopRequested_.load(std::memory_order_acquire)) break;
            device->writeIdleFrame();
            continue;
        }
        std::this_thread::sleep_for(kNoDevicePoll);
    }
    running_.store(false, std::memory_order_release);
    log::line("IDLE", "Idle output thread stopped");
}

}  // namespace orvelo::engine
