#pragma once

// The idle-output thread: while no clip is loaded it keeps an attached device fed with
// its idle picture, one write per device frame slot, so that the output never goes
// without a signal. It runs only while no playback thread runs: everything that
// configures, replaces or plays into the sink stops it first.
//
// Lock: a control mutex serialises start and stop, which the main thread and a load's
// thread may call at once; stop takes the sink mutex inside it (to release a wait), and
// the idle thread itself never takes it. The flags are atomics. The thread waits and
// writes through its own copy of the device pointer, without the sink mutex.

#include <atomic>
#include <mutex>

#include "engine/playback/PlaybackThread.h"

namespace orvelo::engine {

class SinkSlot;

class IdleOutput {
public:
    // `sink` outlives the idle output.
    explicit IdleOutput(SinkSlot& sink) : sink_(sink) {}
    ~IdleOutput();
    IdleOutput(const IdleOutput&) = delete;
    IdleOutput& operator=(const IdleOutput&) = delete;

    // Nothing while the thread runs.
    void start();
    // Releases a pending frame-slot wait and waits for the thread, without a time limit.
    void stop();
    bool running() const { return running_.load(std::memory_order_acquire); }

private:
    void loop();

    SinkSlot& sink_;
    std::mutex controlMutex_;
    PlaybackThread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
};

}  // namespace orvelo::engine
