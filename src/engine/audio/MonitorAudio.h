#pragma once

// The operator's monitor: the clip's sound on a local sound device, up to 16 lanes each
// fed by one source channel, with a delay that lines it up with the picture on the
// wall. The emit thread pushes each written frame's monitor block into the ring; the
// device's callback pulls from it at the device's own clock (MonitorPlayout), so that
// the two never need to be locked together.
//
// Locks: the monitor mutex is held by every reconfiguration (on, off, a new device or
// lane count) and is a leaf. The push, the device callback and the block builder take
// no lock: settings are atomics and the ring turns both sides away while it is rebuilt.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/MonitorAudioOutput.h"
#include "engine/audio/MonitorDiagnostics.h"
#include "engine/audio/MonitorPlayout.h"
#include "engine/audio/MonitorRing.h"

namespace orvelo::engine {

class MonitorAudio {
public:
    static constexpr int kMaxLanes = MonitorRing::kMaxLanes;
    static constexpr int32_t kMinDelayMs = -500;
    static constexpr int32_t kMaxDelayMs = 500;
    static constexpr int32_t kSamplesPerMs = 48;

    // Plays through RtAudio.
    MonitorAudio();
    // Turns a running monitor off.
    ~MonitorAudio();
    MonitorAudio(const MonitorAudio&) = delete;
    MonitorAudio& operator=(const MonitorAudio&) = delete;

    // The sound devices the next reconfiguration opens (tests put their own in).
    void useOutputFactory(MonitorAudioOutputFactory factory);

    // --- Settings, from the main thread ---
    // Opens the device `deviceUid` (empty: the default output) with the current lane
    // count, or closes it; nothing happens when that is what runs already.
    void setMonitorAudio(bool enabled, const std::string& deviceUid);
    // The lane count (clamped to 1..16) and, when `map` is given, each lane's source
    // channel (-1 silence); reopens the device at once when the count changed while on.
    void setRouting(const int32_t* map, int laneCount);
    // Clamped to -500..500 ms; a positive delay holds the monitor back. Answers the
    // picture latency that lines a negative delay up instead: max(0, -ms).
    int setDelayMs(int ms);
    // Sound buffered so far is stale (a clip was loaded, unloaded or started): the
    // device skips it and primes and fades in again.
    void markFlush();

    // --- Read by the block builder (decoder thread) ---
    bool enabled() const { return enabled_.load(std::memory_order_acquire); }
    // 1..16.
    int laneCount() const { return laneCount_.load(std::memory_order_relaxed); }
    // The source channel (0..15) feeding `lane`, or -1 for silence.
    int sourceChannel(int lane) const { return map_[size_t(lane)].load(std::memory_order_relaxed); }
    MonitorDiagnostics& diagnostics() { return diagnostics_; }

    // --- The emit thread ---
    // One written frame's block: `bytes` of int32 samples, `lanes` interleaved.
    void push(const int32_t* samples, size_t bytes, int lanes);

    // Sample frames pushed into the ring since the player was made (those dropped by a full
    // ring do not count).
    int64_t framesPushed() const { return ring_.writeIndex(); }
    int delayMs() const { return delayMs_.load(std::memory_order_relaxed); }

private:
    static void renderCallback(void* context, float* interleaved, int64_t frames, int channels);
    void render(float* interleaved, int64_t frames, int channels);
    void applyLocked(bool enabled, const std::string& deviceUid);

    std::mutex mutex_;
    MonitorAudioOutputFactory outputFactory_;
    std::unique_ptr<MonitorAudioOutput> output_;
    std::string deviceUid_;

    // True only while a device stream runs.
    std::atomic<bool> enabled_{false};
    std::array<std::atomic<int32_t>, kMaxLanes> map_;
    std::atomic<int32_t> laneCount_{2};
    std::atomic<int32_t> delayMs_{0};
    std::atomic<int64_t> delayFrames_{0};
    std::atomic<int64_t> flushMark_{0};

    MonitorRing ring_;
    MonitorPlayout playout_;
    MonitorDiagnostics diagnostics_;
};

}  // namespace orvelo::engine
