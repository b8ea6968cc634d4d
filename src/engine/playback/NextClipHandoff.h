#pragma once

// What a seamless switch to a pre-rolled next clip leaves for the playback threads:
// that it happened and the device's queue level at the moment, so that the emit
// thread's first frame after it skips the slot wait while the device drains; and
// whether a next clip is pre-rolled, so that the decoder ends the clip with the
// matching end marker.
//
// No lock: atomics, taken by the emit and decoder threads.

#include <atomic>
#include <cstdint>

namespace orvelo::engine {

class NextClipHandoff {
public:
    // A switch happened with the device's queue at `deviceLevel` (-1 unknown).
    void noteSwitch(int32_t deviceLevel) {
        deviceLevelAtSwitch_ = deviceLevel;
        switchHappened_ = true;
    }
    bool switchHappened() const { return switchHappened_; }
    // True once per switch.
    bool takeSwitch() { return switchHappened_.exchange(false); }
    // The device's queue level at the switch; -1 when unknown.
    int32_t takeDeviceLevelAtSwitch() { return deviceLevelAtSwitch_.exchange(-1); }
    bool nextClipPreRolled() const { return nextClipPreRolled_; }
    void setNextClipPreRolled(bool preRolled) { nextClipPreRolled_ = preRolled; }

private:
    std::atomic<bool> switchHappened_{false};
    std::atomic<int32_t> deviceLevelAtSwitch_{-1};
    std::atomic<bool> nextClipPreRolled_{false};
};

}  // namespace orvelo::engine
