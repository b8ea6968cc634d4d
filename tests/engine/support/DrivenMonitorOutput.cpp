#include "DrivenMonitorOutput.h"

#include <algorithm>

namespace orvelo::engine::test {

class DrivenMonitorOutput final : public MonitorAudioOutput {
public:
    explicit DrivenMonitorOutput(std::shared_ptr<DrivenMonitorDevice> device) : device_(std::move(device)) {}
    ~DrivenMonitorOutput() override { close(); }

    int open(const std::string& deviceId, int channels, Render render, void* context) override {
        const int status = device_->open(deviceId, channels, render, context);
        opened_ = status == 0;
        return status;
    }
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

std::vector<float> DrivenMonitorDevice::pull(int64_t frames) {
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

int DrivenMonitorDevice::channels() const {
    std::lock_guard lock(mutex_);
    return running_ ? channels_ : 0;
}

int DrivenMonitorDevice::startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

int DrivenMonitorDevice::closeCount() const {
    std::lock_guard lock(mutex_);
    return closes_;
}

int DrivenMonitorDevice::open(const std::string& deviceId, int channels, MonitorAudioOutput::Render render,
                              void* context) {
    std::lock_guard lock(mutex_);
    openRequests_.push_back(deviceId);
    if (openFailure_ != 0) return openFailure_;
    if (!deviceId.empty() && std::find(devices_.begin(), devices_.end(), deviceId) == devices_.end())
        return kUnknownDeviceStatus;
    render_ = render;
    context_ = context;
    channels_ = channels;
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
    running_ = false;
    ++closes_;
}

}  // namespace orvelo::engine::test
