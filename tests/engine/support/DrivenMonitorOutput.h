#pragma once

// A sound device for monitor tests, whose buffers the test asks for itself. Every
// stream the engine opens through the factory plays on one shared device: it opens for
// the default device and for the identifiers a test names as present, refuses the
// others with kUnknownDeviceStatus, and can be told to fail opening or starting. A pull
// calls the running stream's render outside the device's lock, as a back end's thread
// does, so that a close can race with a buffer still being filled.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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

    // A buffer of `frames` frames from the running stream, channels() interleaved; empty
    // when none runs. `pullInto` writes into `out` instead and allocates nothing.
    std::vector<float> pull(int64_t frames);
    void pullInto(float* out, int64_t frames);

    // What the engine did: the identifiers it asked to open, in order ("" the default).
    std::vector<std::string> openRequests() const;
    // Channels of the running stream; 0 when none runs.
    int channels() const;
    int startCount() const;
    int closeCount() const;

private:
    friend class DrivenMonitorOutput;
    int open(const std::string& deviceId, int channels, MonitorAudioOutput::Render render, void* context);
    int start();
    void close();

    mutable std::mutex mutex_;
    std::vector<std::string> devices_;
    int openFailure_ = 0;
    int startFailure_ = 0;
    std::vector<std::string> openRequests_;
    MonitorAudioOutput::Render render_ = nullptr;
    void* context_ = nullptr;
    int channels_ = 0;
    bool running_ = false;
    int starts_ = 0;
    int closes_ = 0;
};

}  // namespace orvelo::engine::test
