#include "engine/audio/MonitorAudio.h"

#include <algorithm>

#include "engine/audio/RtAudioMonitorOutput.h"
#include "log/Log.h"

namespace orvelo::engine {

namespace {

constexpr const char* kMonitorAudioTag = "MONITOR-AUDIO";

}  // namespace

MonitorAudio::MonitorAudio() : outputFactory_(makeRtAudioMonitorOutput) {
    for (size_t lane = 0; lane < map_.size(); ++lane) map_[lane] = lane < 2 ? int32_t(lane) : -1;
}

MonitorAudio::~MonitorAudio() {
    if (enabled()) setMonitorAudio(false, deviceUid_);
}

void MonitorAudio::useOutputFactory(MonitorAudioOutputFactory factory) {
    std::lock_guard lock(mutex_);
    outputFactory_ = std::move(factory);
}

void MonitorAudio::setMonitorAudio(bool enabled, const std::string& deviceUid) {
    std::lock_guard lock(mutex_);
    applyLocked(enabled, deviceUid);
}

void MonitorAudio::applyLocked(bool enabled, const std::string& deviceUid) {
    const int lanes = laneCount();
    if (enabled == this->enabled() && deviceUid == deviceUid_ && (output_ || !enabled) && lanes == ring_.lanes())
        return;

    // Pushes stop first; the stream's close joins the device's thread.
    enabled_.store(false, std::memory_order_release);
    if (output_) output_->close();
    output_.reset();
    deviceUid_ = deviceUid;
    if (!enabled) {
        log::line(kMonitorAudioTag, "off");
        return;
    }

    ring_.rebuild(lanes);
    output_ = outputFactory_();
    int status = output_->open(deviceUid, lanes, &MonitorAudio::renderCallback, this);
    if (status != 0 && !deviceUid.empty()) {
        log::warning(kMonitorAudioTag,
                     log::format("device '%s' unavailable (%d) \u2014 using default", deviceUid.c_str(), status));
        status = output_->open({}, lanes, &MonitorAudio::renderCallback, this);
    }
    if (status != 0) {
        log::error(kMonitorAudioTag, log::format("AudioQueueNewOutput failed: %d", status));
        output_.reset();
        return;
    }
    status = output_->start();
    if (status != 0) {
        log::error(kMonitorAudioTag, log::format("AudioQueueStart failed: %d", status));
        output_->close();
        output_.reset();
        return;
    }
    enabled_.store(true, std::memory_order_release);
    log::line(kMonitorAudioTag, log::format("on \u2014 device '%s', %d channel(s)",
                                            deviceUid.empty() ? "(system default)" : deviceUid.c_str(), lanes));
}

void MonitorAudio::setRouting(const int32_t* map, int laneCount) {
    const int lanes = std::clamp(laneCount, 1, kMaxLanes);
    if (map != nullptr) {
        for (int lane = 0; lane < kMaxLanes; ++lane) {
            const int32_t source = lane < lanes ? map[lane] : -1;
            map_[size_t(lane)].store(source >= -1 && source < kMaxLanes ? source : -1, std::memory_order_relaxed);
        }
    }
    std::lock_guard lock(mutex_);
    const int previous = laneCount_.exchange(lanes, std::memory_order_relaxed);
    if (previous != lanes && enabled()) applyLocked(true, deviceUid_);
}

int MonitorAudio::setDelayMs(int ms) {
    const int clamped = std::clamp(ms, kMinDelayMs, kMaxDelayMs);
    delayMs_.store(clamped, std::memory_order_relaxed);
    delayFrames_.store(int64_t(std::max(0, clamped)) * kSamplesPerMs, std::memory_order_relaxed);
    return std::max(0, -clamped);
}

void MonitorAudio::markFlush() { flushMark_.store(ring_.writeIndex(), std::memory_order_relaxed); }

void MonitorAudio::push(const int32_t* samples, size_t bytes, int lanes) {
    if (lanes < 1 || samples == nullptr || !enabled()) return;
    const size_t frames = bytes / (sizeof(int32_t) * size_t(lanes));
    const MonitorRing::Access access(ring_);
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
    const MonitorPlayout::Fill fill =
        playout_.render(ring_, interleaved, frames, channels, delayFrames_.load(std::memory_order_relaxed),
                        flushMark_.load(std::memory_order_relaxed));
    diagnostics_.noteCallback(fill.starved, fill.available, size_t(frames), size_t(ring_.lanes()), playout_.primed());
}

}  // namespace orvelo::engine
