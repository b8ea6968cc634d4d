#pragma once

// The window's roads into the engine pushes, the OSC receiver and senders, the publishing
// timers, the LTC triggers, the key router and the availability sweep, which other parts
// of the window own. The window calls them at its appearance, teardown and settings
// changes; an unset hook is skipped.

#include <functional>

namespace orvelo {

struct LTCFrame;

struct WindowControlHooks {
    std::function<void()> reconfigureOSCSender;
    std::function<void()> startOSCTimer;
    std::function<void()> stopOSCTimer;
    std::function<void()> applyAudioRouting;
    std::function<void()> reconfigureOSCReceiver;
    std::function<void()> pushTimecodeSettings;
    std::function<void(const LTCFrame& frame)> handleIncomingLTC;
    std::function<void()> installKeyMonitor;
    std::function<void()> removeKeyMonitor;
    std::function<void()> startAvailabilitySweep;
};

}  // namespace orvelo
