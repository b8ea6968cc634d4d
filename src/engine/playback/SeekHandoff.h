#pragma once

// Seeks handed from the caller's thread to a running decoder: the generation every
// frame seek raises (frames carry the generation they were decoded under, so older
// ones are dropped unseen), the pending target, and the frame the emit thread holds
// its publication to until the seek has landed.
//
// No lock: atomics. The caller's thread requests; the decoder takes the target and
// settles the request; the emit thread takes the hold target and may request a
// re-seek on resume.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class SeekHandoff {
public:
    // Raised by every frame seek.
    void raiseGeneration() { ++generation_; }
    int64_t generation() const { return generation_; }
    // The frames queued from now on carry the current generation.
    void startRunGeneration() { runGeneration_ = generation_.load(); }
    int64_t runGeneration() const { return runGeneration_; }

    void request(double seconds) {
        target_ = seconds;
        pending_ = true;
    }
    bool pending() const { return pending_; }
    // Takes the target (-1 when none), leaving the request pending until settle():
    // a newer request that arrives meanwhile is kept for the next turn.
    double takeTarget() { return target_.exchange(-1.0); }
    // Ends the request unless a newer target has arrived.
    void settle() {
        if (target_.load() < 0) pending_ = false;
    }
    // The request and its target are dropped.
    void withdraw() {
        target_ = -1.0;
        pending_ = false;
    }
    // The caller stops waiting: the request ends, its target stays until replaced.
    void giveUp() { pending_ = false; }

    // The frame a frame seek lands on; -1 none.
    void holdAt(int64_t frame) { holdTarget_ = frame; }
    int64_t takeHoldTarget() { return holdTarget_.exchange(-1); }

private:
    std::atomic<int64_t> generation_{0};
    std::atomic<int64_t> runGeneration_{0};
    std::atomic<bool> pending_{false};
    std::atomic<double> target_{-1.0};
    std::atomic<int64_t> holdTarget_{-1};
};

}  // namespace orvelo::engine
