#pragma once

// The sound device the monitor plays through: one output stream of interleaved 32-bit
// float samples, stream channel i on device channel i + 1, whose back end asks for each
// buffer from a thread of its own. RtAudioMonitorOutput is the real one; tests
// put one of their own in, whose buffers they ask for themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvelo::engine {

class MonitorAudioOutput {
public:
    // Fills `frames` frames of `channels` interleaved samples. Runs on the back end's
    // thread: takes no lock and allocates nothing.
    using Render = void (*)(void* context, float* interleaved, int64_t frames, int channels);

    // The engine's rate: the monitor's sound comes at it, resampled for a stream at another.
    static constexpr uint32_t kSampleRate = 48000;
    // Three buffers of 1024 frames, about 21 ms each.
    static constexpr uint32_t kFramesPerBuffer = 1024;
    static constexpr uint32_t kBufferCount = 3;

    virtual ~MonitorAudioOutput() = default;

    // Opens a stream of `channels` channels at `sampleRate` hertz on the output device
    // `deviceId` (empty: the system's default output device). 0, or the back end's status
    // code.
    virtual int open(const std::string& deviceId, int channels, uint32_t sampleRate, Render render, void* context) = 0;
    // The rate the open stream runs at, which a back end may have chosen near the one asked
    // for; 0 while none is open.
    virtual uint32_t sampleRate() const = 0;
    // 0, or the back end's status code.
    virtual int start() = 0;
    // Stops at once and closes the stream; harmless when none is open.
    virtual void close() = 0;
};

using MonitorAudioOutputFactory = std::function<std::unique_ptr<MonitorAudioOutput>()>;

}  // namespace orvelo::engine
