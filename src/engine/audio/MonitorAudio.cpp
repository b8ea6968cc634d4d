/*
 * Plays pushed audio on a monitor device, keeping device work off the callers' threads. Setters
 * change the wanted settings under a mutex and raise a version; a worker thread copies them and
 * opens, reopens or closes the output to match. Samples travel separately: push writes them into a
 * ring, and the device's callback renders from it, through the resampler when that converts.
 * Routing, delay and the flush mark are atomics, so changing them needs no reopening; a new lane
 * count, device or rate does.
 */
#include "engine/audio/MonitorAudio.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/RtAudioMonitorOutput.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr const char* kMonitorAudioTag = "MONITOR-AUDIO";

// The rate asked of the stream for `hz`: the engine's for 0 or any rate not above 0.
uint32_t streamRateFor(double hz) {
    // Written as !(hz > 0) so that NaN, which fails every comparison, also gets the engine's rate.
    if (!(hz > 0) || !std::isfinite(hz)) return MonitorAudio::kEngineRate;
    return uint32_t(std::min(std::round(hz), double(std::numeric_limits<uint32_t>::max())));
}

}  // namespace

MonitorAudio::MonitorAudio() : outputFactory_(makeRtAudioMonitorOutput), worker_([this] { runWorker(); }) {
    // By default the first two lanes play the sources of the same number and the others are set to
    // -1.
    for (size_t lane = 0; lane < map_.size(); ++lane) map_[lane] = lane < 2 ? int32_t(lane) : -1;
}

MonitorAudio::~MonitorAudio() {
    {
        std::lock_guard lock(wantedMutex_);
        wanted_.enabled = false;
        // Raising the version together with stopping_ gives the worker one last round, in which it
        // applies the switch to off and closes the stream. Without it the worker could leave with
        // the output still open.
        ++wantedVersion_;
        stopping_ = true;
    }
    wantedChanged_.notify_one();
    worker_.join();
}

void MonitorAudio::useOutputFactory(MonitorAudioOutputFactory factory) {
    std::lock_guard lock(wantedMutex_);
    outputFactory_ = std::move(factory);
}

// The change runs under the lock, so it must be short and must not call another setter. Asking for
// the same settings again still raises the version, but apply then finds nothing to do.
void MonitorAudio::ask(const std::function<void(Wanted&)>& change) {
    {
        std::lock_guard lock(wantedMutex_);
        change(wanted_);
        ++wantedVersion_;
    }
    wantedChanged_.notify_one();
}

void MonitorAudio::setMonitorAudio(bool enabled, const std::string& deviceUid) {
    ask([&](Wanted& wanted) {
        wanted.enabled = enabled;
        wanted.deviceUid = deviceUid;
    });
}

void MonitorAudio::setRouting(const int32_t* map, int laneCount) {
    const int lanes = std::clamp(laneCount, 1, kMaxLanes);
    // A null map keeps the present routing and changes only the lane count. Otherwise the map must
    // have an entry for each lane in use; sources out of range and lanes beyond the count become
    // -1.
    if (map != nullptr) {
        for (int lane = 0; lane < kMaxLanes; ++lane) {
            const int32_t source = lane < lanes ? map[lane] : -1;
            map_[size_t(lane)].store(source >= -1 && source < kMaxLanes ? source : -1, std::memory_order_relaxed);
        }
    }
    laneCount_.store(lanes, std::memory_order_relaxed);
    ask([lanes](Wanted& wanted) { wanted.lanes = lanes; });
}

void MonitorAudio::setSampleRate(double hz) {
    const uint32_t rate = streamRateFor(hz);
    ask([rate](Wanted& wanted) { wanted.sampleRate = rate; });
}

// Returns once the latest ask has been handled, which does not mean that a device opened. Asks
// from other threads in the meantime prolong the wait.
void MonitorAudio::waitUntilApplied() {
    std::unique_lock lock(wantedMutex_);
    applied_.wait(lock, [this] { return appliedVersion_ == wantedVersion_; });
}

void MonitorAudio::runWorker() {
    pthread_setname_np(pthread_self(), "ORVELO monitor");
    std::unique_lock lock(wantedMutex_);
    while (true) {
        wantedChanged_.wait(lock, [this] { return stopping_ || appliedVersion_ != wantedVersion_; });
        // Stopping, with the last ask (off) applied.
        if (appliedVersion_ == wantedVersion_) return;
        // Asks made while a device opens are applied together next round.
        const Wanted wanted = wanted_;
        // The version is taken with the copy. If version 5 is being applied when ask 6 arrives, 5
        // is recorded as applied, the two differ, and the loop goes round again without sleeping.
        const uint64_t version = wantedVersion_;
        const MonitorAudioOutputFactory factory = outputFactory_;
        // The lock is released while the device is handled, so setters do not wait for a slow open
        // or close.
        lock.unlock();
        apply(wanted, factory);
        lock.lock();
        appliedVersion_ = version;
        applied_.notify_all();
    }
}

// Runs on the worker thread. Any difference from the running settings means a full close and
// reopen; a failure leaves output_ null, so the next ask tries again even with equal settings.
void MonitorAudio::apply(const Wanted& wanted, const MonitorAudioOutputFactory& factory) {
    const bool running = output_ != nullptr;
    const bool unchanged = wanted.enabled
                               ? running && wanted.deviceUid == running_.deviceUid && wanted.lanes == running_.lanes &&
                                     wanted.sampleRate == running_.sampleRate
                               : !running;
    if (unchanged) return;

    // Pushes stop first; the stream's close joins the device's thread.
    enabled_.store(false, std::memory_order_release);
    streamRate_.store(0, std::memory_order_relaxed);
    if (output_) output_->close();
    output_.reset();
    if (!wanted.enabled) {
        log::line(kMonitorAudioTag, "off");
        return;
    }

    output_ = factory();
    int status = openAt(wanted.deviceUid, wanted.lanes, wanted.sampleRate);
    if (status != 0 && !wanted.deviceUid.empty()) {
        log::warning(kMonitorAudioTag, log::format("device '%s' unavailable (%d) \u2014 using default",
                                                   wanted.deviceUid.c_str(), status));
        status = openAt({}, wanted.lanes, wanted.sampleRate);
    }
    if (status != 0) {
        log::error(kMonitorAudioTag, log::format("AudioQueueNewOutput failed: %d", status));
        output_.reset();
        return;
    }
    const uint32_t rate = output_->sampleRate();
    // The size and rate are settled before start(), so the first callback finds them ready. The
    // resampler is configured inside the rebuild because render uses it under the same ring
    // access.
    ring_.rebuild(wanted.lanes, [&] { resampler_.configure(kEngineRate, rate, wanted.lanes); });
    status = output_->start();
    if (status != 0) {
        log::error(kMonitorAudioTag, log::format("AudioQueueStart failed: %d", status));
        output_->close();
        output_.reset();
        return;
    }
    // The settings are kept as asked, even when the default device stands in. Repeating the ask
    // therefore counts as unchanged and does not retry the named device.
    running_ = wanted;
    streamRate_.store(rate, std::memory_order_relaxed);
    // Set last, once the ring is rebuilt and the stream has started; until then push drops what it
    // is given.
    enabled_.store(true, std::memory_order_release);
    log::line(kMonitorAudioTag,
              log::format("on \u2014 device '%s', %d channel(s)",
                          wanted.deviceUid.empty() ? "(system default)" : wanted.deviceUid.c_str(), wanted.lanes));
}

// Tries the asked rate if it is within limits, then the engine's rate. Success means that some
// rate opened, so the caller must read the actual one from the output.
int MonitorAudio::openAt(const std::string& deviceUid, int lanes, uint32_t rate) {
    std::string refusal;
    if (rate >= kLowestRate && rate <= kHighestRate) {
        const int status = output_->open(deviceUid, lanes, rate, &MonitorAudio::renderCallback, this);
        if (status == 0) {
            if (output_->sampleRate() != rate)
                reportRateNotTaken(deviceUid, rate, log::format("the device runs at %u Hz", output_->sampleRate()));
            return 0;
        }
        // A device that does not open at the engine's rate does not open.
        if (rate == kEngineRate) return status;
        refusal = std::to_string(status);
    } else {
        refusal = log::format("the monitor plays %u to %u Hz", kLowestRate, kHighestRate);
    }
    const int status = output_->open(deviceUid, lanes, kEngineRate, &MonitorAudio::renderCallback, this);
    if (status == 0) reportRateNotTaken(deviceUid, rate, refusal);
    return status;
}

void MonitorAudio::reportRateNotTaken(const std::string& deviceUid, uint32_t rate, const std::string& why) {
    // Every reopen (a new lane count, off and on) meets the same answer.
    if (!reportedRates_.emplace(deviceUid, rate).second) return;
    log::warning(
        kMonitorAudioTag,
        log::format("set sample rate %u on '%s' failed: %s \u2014 playing at %u Hz; choose a rate the device "
                    "offers in Settings \u2192 Audio",
                    rate, deviceUid.empty() ? "(default)" : deviceUid.c_str(), why.c_str(), output_->sampleRate()));
}

// Only a positive delay can be made here, by holding the monitor back. If the limits allow them,
// 40 stores 40 ms worth of frames and returns 0, while -40 stores no frames and returns 40, the
// part left to the caller.
int MonitorAudio::setDelayMs(int ms) {
    const int clamped = std::clamp(ms, kMinDelayMs, kMaxDelayMs);
    delayMs_.store(clamped, std::memory_order_relaxed);
    delayFrames_.store(int64_t(std::max(0, clamped)) * kSamplesPerMs, std::memory_order_relaxed);
    return std::max(0, -clamped);
}

// Records how far the ring has been written by now; the next render passes this mark to the
// playout.
void MonitorAudio::markFlush() { flushMark_.store(ring_.writeIndex(), std::memory_order_relaxed); }

void MonitorAudio::push(const int32_t* samples, size_t bytes, int lanes) {
    if (lanes < 1 || samples == nullptr || !enabled()) return;
    // Counts whole frames only: 6144 bytes in 16 lanes are 6144 / 64 = 96 frames, and a partial
    // frame at the end is ignored.
    const size_t frames = bytes / (sizeof(int32_t) * size_t(lanes));
    const MonitorRing::Access access(ring_);
    // During a rebuild the block is dropped, so the pushing thread does not wait for the worker.
    if (!access) return;
    ring_.push(samples, frames, lanes);
    diagnostics_.notePush(int64_t(frames), lanes, ring_.lanes(), ring_.writeIndex() - ring_.readIndex());
}

void MonitorAudio::renderCallback(void* context, float* interleaved, int64_t frames, int channels) {
    static_cast<MonitorAudio*>(context)->render(interleaved, frames, channels);
}

void MonitorAudio::render(float* interleaved, int64_t frames, int channels) {
    const MonitorRing::Access access(ring_);
    if (!access) {
        // The ring is being rebuilt.
        std::fill(interleaved, interleaved + frames * channels, 0.0F);
        return;
    }
    // When converting, the resampler fetches its input through pullAtEngineRate, which sets
    // lastFill_ as the direct path does. If it needs no pull in a callback, the diagnostics below
    // see the previous fill.
    if (resampler_.converts())
        resampler_.render(interleaved, frames, channels, &MonitorAudio::pullAtEngineRate, this);
    else
        lastFill_ = playout_.render(ring_, interleaved, frames, channels, delayFrames_.load(std::memory_order_relaxed),
                                    flushMark_.load(std::memory_order_relaxed));
    diagnostics_.noteCallback(lastFill_.starved, lastFill_.available, size_t(frames), size_t(ring_.lanes()),
                              playout_.primed());
}

// The device's channel count is not passed in, so the ring's lane count is used; the resampler was
// configured for the same number.
void MonitorAudio::pullAtEngineRate(void* context, float* interleaved, int64_t frames) {
    auto* self = static_cast<MonitorAudio*>(context);
    self->lastFill_ = self->playout_.render(self->ring_, interleaved, frames, self->ring_.lanes(),
                                            self->delayFrames_.load(std::memory_order_relaxed),
                                            self->flushMark_.load(std::memory_order_relaxed));
}

}  // namespace orvelo::engine
