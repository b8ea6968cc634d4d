#pragma once

// The scheduled playback of one simulated output: frames wait on a timeline until the
// simulated hardware reaches their display time, one frame per tick of the display
// mode's own clock, and each frame is completed on a thread of its own ("DeckLink sim")
// when it leaves the screen: completed, displayed late, dropped (its slot passed before
// it was shown) or flushed (playback stopped first). The device's faults can stop the
// completions or report frames late; a test can hold them back for a while.

#include <DeckLinkAPI.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedRecorder.h"

namespace orvelo::devices::decklink::simulated {

class SimulatedScheduledPlayback {
public:
    SimulatedScheduledPlayback(int32_t device, SimulatedFaults faults);
    // Stops the completion thread and releases every frame and the callback still held.
    ~SimulatedScheduledPlayback();
    SimulatedScheduledPlayback(const SimulatedScheduledPlayback&) = delete;
    SimulatedScheduledPlayback& operator=(const SimulatedScheduledPlayback&) = delete;

    // Video output on in this mode: the completion thread runs until disable().
    void enable(const SimulatedDisplayModeConfig& mode);
    // Video output off: playback stops and the frames still held are released unreported.
    void disable();
    bool enabled() const;

    HRESULT setCallback(IDeckLinkVideoOutputCallback* callback);
    HRESULT schedule(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime, BMDTimeValue duration,
                     BMDTimeScale timeScale);
    HRESULT start(BMDTimeValue startTime, BMDTimeScale timeScale, double speed);
    HRESULT stop(BMDTimeValue stopAt, BMDTimeValue* actualStop, BMDTimeScale timeScale);
    bool running() const;
    HRESULT streamTime(BMDTimeScale timeScale, BMDTimeValue* time, double* speed) const;
    uint32_t bufferedCount() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Scheduled {
        IDeckLinkVideoFrame* frame = nullptr;
        BMDTimeValue time = 0;
        BMDTimeValue duration = 0;
        BMDTimeScale timeScale = 1;
        FrameRecordSlot record;
    };
    struct Delivery {
        Scheduled entry;
        BMDOutputFrameCompletionResult result = bmdOutputFrameCompleted;
    };

    void run();
    // mutex_ held: what the hardware does at tick `tick`.
    void processTick(int64_t tick);
    // Reports the queued completions with mutex_ released.
    void deliver(std::unique_lock<std::mutex>& lock);
    Clock::time_point tickTime(int64_t tick) const;
    BMDTimeValue streamTimeLocked(BMDTimeScale timeScale) const;
    void releaseHeld(IDeckLinkVideoFrame* frame);
    void flushLocked();
    // mutex_ held: whether the completion of a frame leaving the screen is kept back.
    bool completionWithheldLocked() const;

    const int32_t device_;
    const SimulatedFaults faults_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quit_ = false;
    bool enabled_ = false;
    SimulatedDisplayModeConfig mode_;
    IDeckLinkVideoOutputCallback* callback_ = nullptr;

    bool running_ = false;
    Clock::time_point startedAt_;
    BMDTimeValue startTime_ = 0;
    BMDTimeScale playbackScale_ = 1;
    BMDTimeValue stoppedAt_ = 0;
    int64_t nextTick_ = 0;
    // By display time in the frame's own time scale, converted to the playback's.
    std::multimap<long double, Scheduled> scheduled_;
    bool onAirSet_ = false;
    Delivery onAir_;
    std::deque<Delivery> deliveries_;
    bool stoppedNotice_ = false;
    int64_t framesShown_ = 0;
    int64_t completionsReported_ = 0;
    // Frames whose completion the device's fault or a test's hold keeps back; those of a
    // hold are completed as dropped once it ends, the others released at disable.
    std::vector<Delivery> withheld_;
};

}  // namespace orvelo::devices::decklink::simulated
