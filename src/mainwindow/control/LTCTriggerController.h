#pragma once

// Cues and plays the row whose trigger timecode the incoming LTC passes. Each frame is
// compared with the one before it; a forward step of at most one second that passes a
// trigger cues that row as a double click does and plays it 0.1 s later, unless the cue
// already plays. At most one row fires per frame. Main thread.

#include "core/AppTime.h"
#include "mainwindow/transport/TransportContext.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvelo {

class ActivationController;
struct LTCFrame;

class LTCTriggerController {
public:
    static constexpr std::chrono::milliseconds kPlayDelay{100};

    // `play` is the OSC play command's action.
    LTCTriggerController(TransportContext context, ActivationController& activation, std::function<void()> play);
    ~LTCTriggerController();

    void handleIncomingLTC(const LTCFrame& frame);

    // The linear frame number of a trigger text "HH:MM:SS:FF" (";" counts as ":") at the
    // rate; none when it is malformed, the rate is below 1, or the number does not fit in
    // 64 bits (a trigger read from a project may hold any digits).
    static std::optional<std::int64_t> triggerLinearFrame(const QString& text, int fps);

    // The previous frame's linear number; none until a frame sets it.
    std::optional<std::int64_t> lastLTCLinear() const { return lastLTCLinear_; }

private:
    std::optional<int> passedTriggerRow(std::int64_t last, std::int64_t now, int fps) const;
    void fire(int index, const LTCFrame& frame);

    TransportContext context_;
    ActivationController& activation_;
    std::function<void()> play_;
    std::optional<std::int64_t> lastLTCLinear_;
    std::optional<Scheduler::TaskId> pendingPlay_;
};

}  // namespace orvelo
