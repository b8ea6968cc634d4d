#pragma once

// The latency-critical activity held for the whole run: the process asks the kernel for
// the smallest timer slack, so that sleeps and waits of the playout threads wake on time.
// Begun on the main thread before the engine's threads exist, which inherit it.

namespace orvelo {

class PlayoutActivity {
public:
    static PlayoutActivity& shared();

    // Does nothing when the activity is already held.
    void begin();
    bool isHeld() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace orvelo
