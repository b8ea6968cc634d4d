#pragma once

// A sound device for monitor tests, whose buffers the test asks for itself. Every
// stream the engine opens through the factory plays on one shared device: it opens for
// the default device and for the identifiers a test names as present, refuses the
// others with kUnknownDeviceStatus, and can be told to fail opening or starting, to refuse
// a rate or to run every stream at a rate of its own choosing. A pull
// calls the running stream's render outside the device's lock, as a back end's thread
// does, so that a close can race with a buffer still being filled.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/MonitorAudioOutput.h"

namespace orvelo::engine::test {

// The frames of one buffer a test pulls, as a back end asks for them, and the frames the
// monitor holds before it starts to play.
inline constexpr int64_t kBuffer = 1024;
inline constexpr int64_t kPrime = 3072;

class DrivenMonitorDevice : public std::enable_shared_from_this<DrivenMonitorDevice> {
public:
    static constexpr int kUnknownDeviceStatus = -7;

    // Streams that open on this device.
    MonitorAudioOutputFactory factory();

    void addDevice(const std::string& deviceId);
    // Non-zero: every open (or start) fails with it.
    void failOpens(int status);
    void failStarts(int status);
    // Opens at `rate` fail with `status`.
    void refuseRate(uint32_t rate, int status);
    // Non-zero: streams open at any rate the back end takes, but run at this one.
    void runStreamsAt(uint32_t rate);

    // A buffer of `frames` frames from the running stream, channels() interleaved; empty
    // when none runs. `pullInto` writes into `out` instead and allocates nothing.
    std::vector<float> pull(int64_t frames);
    void pullInto(float* out, int64_t frames);

    // What the engine did: the identifiers it asked to open, in order ("" the default).
    std::vector<std::string> openRequests() const;
    // The rate each open asked for, and the name of the thread that asked.
    std::vector<uint32_t> openRates() const;
    std::vector<std::string> openThreadNames() const;
    // Channels and rate of the running stream; 0 when none runs.
    int channels() const;
    uint32_t sampleRate() const;
    int startCount() const;
    int closeCount() const;

private:
    friend class DrivenMonitorOutput;
    int open(const std::string& deviceId, int channels, uint32_t sampleRate, MonitorAudioOutput::Render render,
             void* context);
    int start();
    void close();
    // The rate the last stream opened runs at.
    uint32_t openedRate() const;

    mutable std::mutex mutex_;
    std::vector<std::string> devices_;
    int openFailure_ = 0;
    int startFailure_ = 0;
    std::vector<std::pair<uint32_t, int>> refusedRates_;
    uint32_t forcedRate_ = 0;
    std::vector<std::string> openRequests_;
    std::vector<uint32_t> openRates_;
    std::vector<std::string> openThreadNames_;
    MonitorAudioOutput::Render render_ = nullptr;
    void* context_ = nullptr;
    int channels_ = 0;
    uint32_t sampleRate_ = 0;
    bool running_ = false;
    int starts_ = 0;
    int closes_ = 0;
};

}  // namespace orvelo::engine::test
