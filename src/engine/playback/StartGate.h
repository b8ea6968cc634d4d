#pragma once

// The start gate: the first frame of a run (or of a resume) leaves at a shared instant
// of the engine clock, so that several outputs start together. Armed with an instant,
// or held until one arrives; one gate serves one wait.
//
// No lock: atomics. The caller's thread arms the gate, the emit thread waits at it and
// reports through the ready callback when a held gate is reached.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class PlaybackRun;
class TransportState;

class StartGate {
public:
    using Callback = void (*)();

    // The first frame leaves at this engine clock instant.
    void armAt(int64_t instantNs);
    // The first frame waits until an instant is armed, or 2.5 s have passed since it
    // reached the gate and since the hold was last asked for: a caller still getting
    // ready asks again.
    void armHold();
    // Only frames of a later generation than `currentGeneration` (those of the next frame
    // seek) wait for the instant; frames still queued from before pass.
    void armAfterSeek(int64_t instantNs, int64_t currentGeneration);
    void cancel() { instantNs_ = 0; }
    // 0 when disarmed.
    int64_t instantNs() const { return instantNs_; }
    // Time left before the armed instant, for work that must be done by then: 0 once it
    // has passed; INT64_MAX while disarmed or held.
    int64_t nsLeftBeforeInstant() const;
    // Time left before the instant armed for the seek that raised the generation to
    // `seekGeneration` (not for a later one): 0 once it has passed or when none is armed.
    int64_t nsLeftBeforeSeekLands(int64_t seekGeneration) const;

    // Called on the emit thread when a held gate is reached; null switches it off.
    void setReadyCallback(Callback callback) { readyCallback_ = callback; }
    Callback readyCallback() const { return readyCallback_; }

    // On the emit thread: waits at an armed gate for a frame of `generation` (the gate
    // lets earlier generations pass); `label` names the wait in the log. Returns early
    // when the run is asked to stop. Returns the instant when the frame reached it only
    // after it had passed, else 0.
    int64_t waitIfArmed(const char* label, uint64_t generation, const PlaybackRun& run,
                        const TransportState& transport);

private:
    // 0 disarmed, INT64_MAX held, else the instant.
    std::atomic<int64_t> instantNs_{0};
    // Only frames of at least this generation wait. Stored before the instant, so that the
    // emit thread never pairs a new instant with a stale minimum.
    std::atomic<uint64_t> minGeneration_{0};
    std::atomic<Callback> readyCallback_{nullptr};
    // When the hold was last asked for (engine clock).
    std::atomic<int64_t> holdAskedNs_{0};
};

}  // namespace orvelo::engine
