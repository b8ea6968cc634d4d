#pragma once

// The operator's monitor: the clip's sound on a local sound device, up to 16 lanes each
// fed by one source channel, with a delay that lines it up with the picture on the
// wall. The emit thread pushes each written frame's monitor block into the ring; the
// device's callback pulls from it at the device's own clock (MonitorPlayout), so that
// the two never need to be locked together. The ring holds sound at the engine's rate; a
// stream at another rate gets it resampled on the way out (MonitorResampler).
//
// Threads: the setters only note what is asked for; the monitor's own worker ("ORVELO
// monitor") opens, reopens and closes the device, so that a slow or hung sound server
// never holds up the caller. The push, the device callback and the block builder take no
// lock: settings are atomics and the ring turns both sides away while it is rebuilt.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "engine/audio/MonitorAudioOutput.h"
#include "engine/audio/MonitorDiagnostics.h"
#include "engine/audio/MonitorPlayout.h"
#include "engine/audio/MonitorResampler.h"
#include "engine/audio/MonitorRing.h"

namespace orvelo::engine {

class MonitorAudio {
public:
    static constexpr int kMaxLanes = MonitorRing::kMaxLanes;
    static constexpr int32_t kMinDelayMs = -500;
    static constexpr int32_t kMaxDelayMs = 500;
    static constexpr int32_t kSamplesPerMs = 48;
    static constexpr uint32_t kEngineRate = MonitorAudioOutput::kSampleRate;
    // The stream rates the monitor plays at; another is not asked of the device.
    static constexpr uint32_t kLowestRate = 4000;
    static constexpr uint32_t kHighestRate = 768000;

    // Plays through RtAudio.
    MonitorAudio();
    // Turns a running monitor off.
    ~MonitorAudio();
    MonitorAudio(const MonitorAudio&) = delete;
    MonitorAudio& operator=(const MonitorAudio&) = delete;

    // The sound devices the next reconfiguration opens (tests put their own in).
    void useOutputFactory(MonitorAudioOutputFactory factory);

    // --- Settings, from the main thread; the worker applies them soon after ---
    // Opens the device `deviceUid` (empty: the default output) with the current lane
    // count, or closes it; nothing happens when that is what runs already.
    void setMonitorAudio(bool enabled, const std::string& deviceUid);
    // The lane count (clamped to 1..16) and, when `map` is given, each lane's source
    // channel (-1 silence); reopens the device when the count changed while on.
    void setRouting(const int32_t* map, int laneCount);
    // The rate in hertz the device's stream is opened at; 0 (or any rate not above 0) the
    // engine's own. Reopens the device when it changed while on. A rate the device refuses
    // (or one outside kLowestRate..kHighestRate) plays at the engine's rate instead, and a
    // stream the back end runs at another rate plays at that one; either is said once per
    // device and rate.
    void setSampleRate(double hz);
    // Returns once the worker has applied every setting made before this call.
    void waitUntilApplied();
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
    // The rate the running stream plays at; 0 while off.
    uint32_t streamSampleRate() const { return streamRate_.load(std::memory_order_relaxed); }

private:
    // What the setters asked for.
    struct Wanted {
        bool enabled = false;
        std::string deviceUid;
        int lanes = 2;
        uint32_t sampleRate = kEngineRate;
    };

    static void renderCallback(void* context, float* interleaved, int64_t frames, int channels);
    static void pullAtEngineRate(void* context, float* interleaved, int64_t frames);
    void render(float* interleaved, int64_t frames, int channels);

    // Changes what is asked for and wakes the worker.
    void ask(const std::function<void(Wanted&)>& change);

    // --- The worker ---
    void runWorker();
    void apply(const Wanted& wanted, const MonitorAudioOutputFactory& factory);
    // Opens output_ on the device at `rate`, else at the engine's rate; 0 or the status.
    int openAt(const std::string& deviceUid, int lanes, uint32_t rate);
    void reportRateNotTaken(const std::string& deviceUid, uint32_t rate, const std::string& why);

    // Guards the members up to the worker's own; a leaf, never held while a device opens.
    std::mutex wantedMutex_;
    std::condition_variable wantedChanged_;
    std::condition_variable applied_;
    Wanted wanted_;
    uint64_t wantedVersion_ = 0;
    uint64_t appliedVersion_ = 0;
    bool stopping_ = false;
    MonitorAudioOutputFactory outputFactory_;

    // The worker's own.
    std::unique_ptr<MonitorAudioOutput> output_;
    Wanted running_;
    std::set<std::pair<std::string, uint32_t>> reportedRates_;

    // True only while a device stream runs.
    std::atomic<bool> enabled_{false};
    std::array<std::atomic<int32_t>, kMaxLanes> map_;
    std::atomic<int32_t> laneCount_{2};
    std::atomic<int32_t> delayMs_{0};
    std::atomic<int64_t> delayFrames_{0};
    std::atomic<int64_t> flushMark_{0};
    std::atomic<uint32_t> streamRate_{0};

    MonitorRing ring_;
    // The device callback's; the worker configures the resampler only while the ring turns
    // the callback away.
    MonitorPlayout playout_;
    MonitorResampler resampler_;
    MonitorPlayout::Fill lastFill_;
    MonitorDiagnostics diagnostics_;

    // Last: it runs on the members above.
    std::thread worker_;
};

}  // namespace orvelo::engine
