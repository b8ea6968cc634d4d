/*
 * Plays the part of a monitor audio back end without sound hardware. The factory makes a thin
 * output for each stream, and the outputs forward to one shared device, which logs an open request
 * and then accepts or refuses it by the test's settings. After a successful open and start, a pull
 * runs the engine's render on the thread that asks for the buffer. One mutex guards the device
 * state, which test and engine threads both reach.
 */
#include "DrivenMonitorOutput.h"

#include <pthread.h>

#include <algorithm>
#include <array>

namespace orvelo::engine::test {

class DrivenMonitorOutput final : public MonitorAudioOutput {
public:
    explicit DrivenMonitorOutput(std::shared_ptr<DrivenMonitorDevice> device) : device_(std::move(device)) {}
    // An output destroyed while open still counts as one close; opened_ keeps an explicit close
    // followed by destruction from counting as two.
    ~DrivenMonitorOutput() override { close(); }

    int open(const std::string& deviceId, int channels, uint32_t sampleRate, Render render, void* context) override {
        const int status = device_->open(deviceId, channels, sampleRate, render, context);
        opened_ = status == 0;
        return status;
    }
    // After a refused open the device still holds the previous stream's rate, so opened_ decides
    // whether that rate belongs to this output.
    uint32_t sampleRate() const override { return opened_ ? device_->openedRate() : 0; }
    int start() override { return device_->start(); }
    void close() override {
        if (opened_) device_->close();
        opened_ = false;
    }

private:
    std::shared_ptr<DrivenMonitorDevice> device_;
    bool opened_ = false;
};

MonitorAudioOutputFactory DrivenMonitorDevice::factory() {
    // The lambda owns the device, which therefore lives as long as a factory or output refers to
    // it. The device must already be held by a shared_ptr for this call to work.
    std::shared_ptr<DrivenMonitorDevice> self = shared_from_this();
    return [self] { return std::make_unique<DrivenMonitorOutput>(self); };
}

void DrivenMonitorDevice::addDevice(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    devices_.push_back(deviceId);
}

void DrivenMonitorDevice::failOpens(int status) {
    std::lock_guard lock(mutex_);
    openFailure_ = status;
}

void DrivenMonitorDevice::failStarts(int status) {
    std::lock_guard lock(mutex_);
    startFailure_ = status;
}

void DrivenMonitorDevice::refuseRate(uint32_t rate, int status) {
    std::lock_guard lock(mutex_);
    refusedRates_.emplace_back(rate, status);
}

void DrivenMonitorDevice::runStreamsAt(uint32_t rate) {
    std::lock_guard lock(mutex_);
    forcedRate_ = rate;
}

std::vector<float> DrivenMonitorDevice::pull(int64_t frames) {
    // For two channels, 1024 frames take 2048 floats. With no stream running, 1024 floats are
    // allocated, pullInto leaves them alone and the resize below cuts the result to nothing.
    std::vector<float> buffer(size_t(frames) * size_t(std::max(channels(), 1)));
    pullInto(buffer.data(), frames);
    buffer.resize(size_t(frames) * size_t(channels()));
    return buffer;
}

void DrivenMonitorDevice::pullInto(float* out, int64_t frames) {
    MonitorAudioOutput::Render render = nullptr;
    void* context = nullptr;
    int channels = 0;
    {
        // Callback, context and channel count are copied in one locked step, so a concurrent open
        // cannot pair one stream's render with another's context.
        std::lock_guard lock(mutex_);
        if (!running_) return;
        render = render_;
        context = context_;
        channels = channels_;
    }
    render(context, out, frames, channels);
}

std::vector<std::string> DrivenMonitorDevice::openRequests() const {
    std::lock_guard lock(mutex_);
    return openRequests_;
}

std::vector<uint32_t> DrivenMonitorDevice::openRates() const {
    std::lock_guard lock(mutex_);
    return openRates_;
}

std::vector<std::string> DrivenMonitorDevice::openThreadNames() const {
    std::lock_guard lock(mutex_);
    return openThreadNames_;
}

int DrivenMonitorDevice::channels() const {
    std::lock_guard lock(mutex_);
    return running_ ? channels_ : 0;
}

uint32_t DrivenMonitorDevice::sampleRate() const {
    std::lock_guard lock(mutex_);
    return running_ ? sampleRate_ : 0;
}

uint32_t DrivenMonitorDevice::openedRate() const {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

int DrivenMonitorDevice::startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

int DrivenMonitorDevice::closeCount() const {
    std::lock_guard lock(mutex_);
    return closes_;
}

int DrivenMonitorDevice::open(const std::string& deviceId, int channels, uint32_t sampleRate,
                              MonitorAudioOutput::Render render, void* context) {
    std::array<char, 16> threadName{};
    pthread_getname_np(pthread_self(), threadName.data(), threadName.size());
    std::lock_guard lock(mutex_);
    // Logged ahead of the checks, so refused attempts appear too, and the same index in the three
    // lists means the same attempt.
    openRequests_.push_back(deviceId);
    openRates_.push_back(sampleRate);
    openThreadNames_.emplace_back(threadName.data());
    // The general failure wins over an unknown device, which wins over a refused rate. An empty id
    // means the default device and needs no addDevice.
    if (openFailure_ != 0) return openFailure_;
    if (!deviceId.empty() && std::find(devices_.begin(), devices_.end(), deviceId) == devices_.end())
        return kUnknownDeviceStatus;
    for (const auto& [rate, status] : refusedRates_)
        if (rate == sampleRate) return status;
    render_ = render;
    context_ = context;
    channels_ = channels;
    // With 44100 forced, an open at 48000 succeeds and is logged as 48000, but the stream runs at
    // 44100. A refusal is matched against the requested rate, not the forced one.
    sampleRate_ = forcedRate_ != 0 ? forcedRate_ : sampleRate;
    return 0;
}

int DrivenMonitorDevice::start() {
    std::lock_guard lock(mutex_);
    if (startFailure_ != 0) return startFailure_;
    running_ = true;
    ++starts_;
    return 0;
}

void DrivenMonitorDevice::close() {
    std::lock_guard lock(mutex_);
    // The render pointer and format stay as they were; running_ alone turns later pulls into
    // no-ops and makes channels() and sampleRate() report 0.
    running_ = false;
    ++closes_;
}

}  // namespace orvelo::engine::test
