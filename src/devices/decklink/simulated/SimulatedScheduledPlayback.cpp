/*
 * Plays scheduled frames against a clock on a thread of its own. enable starts the thread,
 * schedule queues frames by display time, and start fixes the moment from which ticks are counted.
 * At each tick the frame on air is queued for completion and the next due one takes its place;
 * deliver then reports results to the callback with the mutex released. Each accepted frame is
 * held by one reference from schedule until releaseHeld, whether it is reported or discarded by
 * disable. Methods ending in Locked expect the caller to hold mutex_.
 */
#include "devices/decklink/simulated/SimulatedScheduledPlayback.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <utility>

#include "devices/decklink/simulated/SimulatedFrameChecksum.h"
#include "devices/decklink/simulated/SimulatedVideoFrame.h"

namespace orvelo::devices::decklink::simulated {

namespace {

// Times that differ by less than this are the same instant (rounding of the time scales).
constexpr long double kSameInstant = 1e-9L;

// Brings times of different scales onto one axis: 2 at scale 50 and 40 at scale 1000 both give
// 0.04. A scale of zero or less gives 0.
long double seconds(BMDTimeValue time, BMDTimeScale timeScale) {
    return timeScale > 0 ? (long double)time / (long double)timeScale : 0.0L;
}

// value × multiply ÷ divide without overflowing for the times of a long run.
int64_t scaled(int64_t value, int64_t multiply, int64_t divide) {
    // Whole multiples of the divisor and the remainder are scaled apart, so the full product is
    // not formed. 2,500,000,000 ns at scale 50 gives 2 × 50 plus 500,000,000 × 50 ÷ 1,000,000,000,
    // which is 125.
    return value / divide * multiply + value % divide * multiply / divide;
}

void copyTimecode(const SimulatedTimecode& timecode, int32_t& has, int32_t (&components)[4], int32_t& dropFrame) {
    has = timecode.set;
    for (int i = 0; i < 4; ++i) components[i] = timecode.components[size_t(i)];
    dropFrame = timecode.dropFrame;
}

OrveloSimDeckLinkFrame recordOf(IDeckLinkVideoFrame* frame, BMDTimeValue time, BMDTimeValue duration,
                                BMDTimeScale timeScale) {
    OrveloSimDeckLinkFrame record{};
    record.frameNumber = -1;
    record.displayTime = time;
    record.duration = duration;
    record.timeScale = timeScale;
    record.pixelFormat = frame->GetPixelFormat();
    record.width = int32_t(frame->GetWidth());
    record.height = int32_t(frame->GetHeight());
    record.rowBytes = int32_t(frame->GetRowBytes());
    record.result = ORVELO_SIM_DECKLINK_PENDING;
    void* bytes = nullptr;
    if (frame->GetBytes(&bytes) == S_OK && bytes != nullptr) {
        const auto* pixels = static_cast<const uint8_t*>(bytes);
        record.checksum = frameChecksum(pixels, size_t(record.rowBytes) * size_t(record.height));
        if (const OrveloSimulatedFrameNumberReader reader = simulatedFrameNumberReader())
            record.frameNumber =
                reader(pixels, record.pixelFormat, record.width, record.height, size_t(record.rowBytes));
    }
    // Timecodes are read through the simulated frame class; a frame of another class keeps the
    // zeroed fields, which say none is set.
    if (const auto* simulated = dynamic_cast<const SimulatedVideoFrame*>(frame)) {
        copyTimecode(simulated->vitc(), record.hasVitc, record.vitc, record.vitcDropFrame);
        copyTimecode(simulated->ltc(), record.hasLtc, record.ltc, record.ltcDropFrame);
    }
    return record;
}

}  // namespace

SimulatedScheduledPlayback::SimulatedScheduledPlayback(int32_t device, SimulatedFaults faults)
    : device_(device), faults_(faults) {}

SimulatedScheduledPlayback::~SimulatedScheduledPlayback() {
    disable();
    setCallback(nullptr);
}

// Must not be called while enabled, since assigning over a joinable std::thread ends the process.
// The new thread waits for mutex_ in run until this returns.
void SimulatedScheduledPlayback::enable(const SimulatedDisplayModeConfig& mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    enabled_ = true;
    quit_ = false;
    thread_ = std::thread([this] { run(); });
}

void SimulatedScheduledPlayback::disable() {
    {
        std::lock_guard lock(mutex_);
        if (!enabled_) return;
        quit_ = true;
        enabled_ = false;
        running_ = false;
    }
    wake_.notify_all();
    // The join happens without the mutex, because run needs it to see quit_. A completion callback
    // runs on this same thread, so disable must be called from another one.
    thread_.join();
    std::lock_guard lock(mutex_);
    // Frames left over are released without a callback, so their recorded result stays pending.
    for (auto& [time, entry] : scheduled_) releaseHeld(entry.frame);
    scheduled_.clear();
    if (onAirSet_) releaseHeld(onAir_.entry.frame);
    onAirSet_ = false;
    for (Delivery& delivery : deliveries_) releaseHeld(delivery.entry.frame);
    deliveries_.clear();
    for (Delivery& delivery : withheld_) releaseHeld(delivery.entry.frame);
    withheld_.clear();
}

bool SimulatedScheduledPlayback::enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

HRESULT SimulatedScheduledPlayback::setCallback(IDeckLinkVideoOutputCallback* callback) {
    // The new reference is taken before the old one is dropped, so setting the same callback again
    // cannot destroy it.
    if (callback != nullptr) callback->AddRef();
    IDeckLinkVideoOutputCallback* previous = nullptr;
    {
        std::lock_guard lock(mutex_);
        previous = callback_;
        callback_ = callback;
    }
    if (previous != nullptr) previous->Release();
    return S_OK;
}

HRESULT SimulatedScheduledPlayback::schedule(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime,
                                             BMDTimeValue duration, BMDTimeScale timeScale) {
    if (frame == nullptr) return E_POINTER;
    if (timeScale <= 0 || duration <= 0) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!enabled_) return E_ACCESSDENIED;
    frame->AddRef();
    SimulatedRecorder::shared().changeHeld(device_, 1);
    Scheduled entry{frame, displayTime, duration, timeScale, {}};
    entry.record = SimulatedRecorder::shared().addFrame(device_, recordOf(frame, displayTime, duration, timeScale));
    // Keyed by seconds, so that frames given in different time scales still sort together.
    scheduled_.emplace(seconds(displayTime, timeScale), entry);
    return S_OK;
}

HRESULT SimulatedScheduledPlayback::start(BMDTimeValue startTime, BMDTimeScale timeScale, double speed) {
    if (timeScale <= 0 || speed != 1.0) return E_INVALIDARG;
    {
        std::lock_guard lock(mutex_);
        if (!enabled_ || running_) return E_ACCESSDENIED;
        running_ = true;
        startedAt_ = Clock::now();
        startTime_ = startTime;
        playbackScale_ = timeScale;
        nextTick_ = 0;
    }
    SimulatedRecorder::shared().addEvent(device_, "StartScheduledPlayback");
    wake_.notify_all();
    return S_OK;
}

HRESULT SimulatedScheduledPlayback::stop(BMDTimeValue, BMDTimeValue* actualStop, BMDTimeScale timeScale) {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return E_ACCESSDENIED;
        // Stopped at once: what is on screen and every frame still waiting is flushed.
        stoppedAt_ = streamTimeLocked(playbackScale_);
        if (actualStop != nullptr) *actualStop = timeScale > 0 ? stoppedAt_ * timeScale / playbackScale_ : stoppedAt_;
        running_ = false;
        flushLocked();
    }
    SimulatedRecorder::shared().addEvent(device_, "StopScheduledPlayback");
    wake_.notify_all();
    return S_OK;
}

// Queues the frame on air first, then the waiting ones in display order, and leaves the callbacks
// to the playback thread, as the caller still holds the mutex.
void SimulatedScheduledPlayback::flushLocked() {
    if (onAirSet_) deliveries_.push_back({onAir_.entry, bmdOutputFrameFlushed});
    onAirSet_ = false;
    for (auto& [time, entry] : scheduled_) deliveries_.push_back({entry, bmdOutputFrameFlushed});
    scheduled_.clear();
    stoppedNotice_ = true;
}

bool SimulatedScheduledPlayback::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

HRESULT SimulatedScheduledPlayback::streamTime(BMDTimeScale timeScale, BMDTimeValue* time, double* speed) const {
    if (time == nullptr || timeScale <= 0) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!enabled_) return E_ACCESSDENIED;
    *time = running_ ? streamTimeLocked(timeScale) : stoppedAt_ * timeScale / playbackScale_;
    if (speed != nullptr) *speed = running_ ? 1.0 : 0.0;
    return S_OK;
}

uint32_t SimulatedScheduledPlayback::bufferedCount() const {
    std::lock_guard lock(mutex_);
    return uint32_t(scheduled_.size());
}

BMDTimeValue SimulatedScheduledPlayback::streamTimeLocked(BMDTimeScale timeScale) const {
    const int64_t elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startedAt_).count();
    // For a start of 100 at scale 50, half a second in, a caller asking at scale 1000 gets 2000 +
    // 500 = 2500.
    return startTime_ * timeScale / playbackScale_ + scaled(elapsedNs, timeScale, 1'000'000'000);
}

SimulatedScheduledPlayback::Clock::time_point SimulatedScheduledPlayback::tickTime(int64_t tick) const {
    // Counted from startedAt_ rather than the previous tick, so rounding and late wake-ups do not
    // add up. With a frame duration of 1001 at scale 30000, tick 3 falls 100,100,000 ns after the
    // start.
    const int64_t ns = scaled(tick * mode_.frameDuration, 1'000'000'000, mode_.timeScale);
    return startedAt_ + std::chrono::nanoseconds(ns);
}

void SimulatedScheduledPlayback::run() {
    pthread_setname_np(pthread_self(), "DeckLink sim");
    // The hardware's clock keeps time whatever else runs: real-time where the process may
    // have it, else the normal priority.
    sched_param priority{};
    priority.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!deliveries_.empty() || stoppedNotice_) {
            deliver(lock);
            continue;
        }
        if (!running_) {
            wake_.wait(lock, [&] { return quit_ || running_ || !deliveries_.empty() || stoppedNotice_; });
            continue;
        }
        const int64_t tick = nextTick_;
        const Clock::time_point due = tickTime(tick);
        const auto started = startedAt_;
        // Waking early means quit, stop or a new start. Comparing startedAt_ catches a stop and
        // start that both happened during the wait, when this tick belongs to the earlier run.
        if (wake_.wait_until(lock, due, [&] { return quit_ || !running_ || startedAt_ != started; })) continue;
        nextTick_ = tick + 1;
        processTick(tick);
    }
}

void SimulatedScheduledPlayback::processTick(int64_t tick) {
    // The time comes from the tick number, not the clock, so a thread that wakes late still
    // processes each slot in turn. With a frame duration of 1 at scale 50, playback scale 1000 and
    // start 0, tick 3 gives 60.
    const BMDTimeValue hardware = startTime_ + scaled(tick * mode_.frameDuration, playbackScale_, mode_.timeScale);
    const long double now = seconds(hardware, playbackScale_);
    // A hold that ended: the frames it kept back passed their slots.
    if (!withheld_.empty() && !completionWithheldLocked()) {
        for (Delivery& delivery : withheld_) deliveries_.push_back({delivery.entry, bmdOutputFrameDropped});
        withheld_.clear();
    }
    // The frame on screen leaves it.
    if (onAirSet_) deliveries_.push_back(onAir_);
    onAirSet_ = false;
    while (!scheduled_.empty()) {
        const auto first = scheduled_.begin();
        const Scheduled& entry = first->second;
        const long double end = first->first + seconds(entry.duration, entry.timeScale);
        // A frame at 0.02 s lasting 0.02 s is shown at a tick of 0.02 but dropped at 0.04, where
        // its end is no longer ahead.
        if (end <= now + kSameInstant) {
            // Its whole slot passed before the hardware got to it.
            deliveries_.push_back({entry, bmdOutputFrameDropped});
            scheduled_.erase(first);
            continue;
        }
        if (first->first <= now + kSameInstant) {
            ++framesShown_;
            // With lateEvery 3, the 3rd, 6th and 9th frames shown are reported late; 0 turns this
            // off.
            const bool late = faults_.lateEvery > 0 && framesShown_ % faults_.lateEvery == 0;
            onAir_ = {entry, late ? bmdOutputFrameDisplayedLate : bmdOutputFrameCompleted};
            onAirSet_ = true;
            scheduled_.erase(first);
        }
        // Otherwise nothing is due: the hardware repeats the frame it showed last.
        break;
    }
}

void SimulatedScheduledPlayback::deliver(std::unique_lock<std::mutex>& lock) {
    std::deque<Delivery> batch;
    // The batch is moved out and the mutex released before the callbacks, because a callback may
    // call schedule, which takes mutex_ itself.
    batch.swap(deliveries_);
    const bool stoppedNotice = std::exchange(stoppedNotice_, false);
    IDeckLinkVideoOutputCallback* callback = callback_;
    // This extra reference keeps the callback alive if setCallback replaces it meanwhile.
    if (callback != nullptr) callback->AddRef();
    lock.unlock();
    for (Delivery& delivery : batch) {
        bool reported = false;
        {
            std::lock_guard guard(mutex_);
            // Checked again for each frame, so a limit of 5 holds within a batch: the 6th is set
            // aside with its reference kept.
            reported = !completionWithheldLocked();
            if (reported) {
                ++completionsReported_;
            } else {
                withheld_.push_back(delivery);
            }
        }
        if (!reported) continue;
        // Recorded before the callback, so code reacting to it already finds the result.
        SimulatedRecorder::shared().setResult(device_, delivery.entry.record, int32_t(delivery.result));
        if (callback != nullptr) callback->ScheduledFrameCompleted(delivery.entry.frame, delivery.result);
        releaseHeld(delivery.entry.frame);
    }
    if (stoppedNotice && callback != nullptr) callback->ScheduledPlaybackHasStopped();
    if (callback != nullptr) callback->Release();
    lock.lock();
}

bool SimulatedScheduledPlayback::completionWithheldLocked() const {
    // A negative limit means none. Withheld frames do not raise completionsReported_, so a limit
    // once reached stays reached.
    const bool stopped = faults_.stopCompletionsAfter >= 0 && completionsReported_ >= faults_.stopCompletionsAfter;
    return stopped || SimulatedRecorder::shared().completionsHeld(device_);
}

void SimulatedScheduledPlayback::releaseHeld(IDeckLinkVideoFrame* frame) {
    SimulatedRecorder::shared().changeHeld(device_, -1);
    frame->Release();
}

}  // namespace orvelo::devices::decklink::simulated
