#pragma once

// The monitor's diagnostic lines (environment switch "ZK_MONDIAG", read when the player
// is made): the block builder, the push and the device callback each print one line a
// second, counting since their previous line.
//
// No lock: each place's counters belong to the one thread that runs that place.

#include <cstddef>
#include <cstdint>

namespace orvelo::engine {

class MonitorDiagnostics {
public:
    MonitorDiagnostics();
    bool enabled() const { return enabled_; }

    // The decoder built a block: `frames` frames of `lanes`; `lane0Energy` sums the
    // absolute values of lane 0 at every 16th frame.
    void noteBlock(int lanes, bool monitorOn, int64_t frames, double lane0Energy);
    // The emit thread pushed `frames` frames.
    void notePush(int64_t frames, int lanes, int ringLanes, int64_t fill);
    // The device asked for a buffer of `capacityFrames`.
    void noteCallback(bool starved, int64_t available, size_t capacityFrames, size_t lanes, bool primed);

private:
    // One place's once-a-second line.
    struct Interval {
        int64_t startNs = 0;
        // True once a second has passed since the previous line (starts the count).
        bool due();
    };

    bool enabled_;
    Interval blockLine_;
    uint64_t blocks_ = 0;
    Interval pushLine_;
    uint64_t pushCalls_ = 0;
    uint64_t pushedFrames_ = 0;
    Interval callbackLine_;
    uint64_t callbacks_ = 0;
    uint64_t starved_ = 0;
};

}  // namespace orvelo::engine
