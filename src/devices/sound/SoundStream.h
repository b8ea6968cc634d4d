#pragma once

// One RtAudio stream of interleaved 32-bit float samples on a device named by its stable
// identifier: open, start, close. Its status codes are RtAudio's error types (0 is success),
// and errorText() says what the last open or start that failed ran into.

#include "devices/sound/SoundDevices.h"

#include <memory>
#include <string>

namespace orvelo::devices::sound {

struct SoundStreamRequest {
    SoundDirection direction = SoundDirection::output;
    // Empty: the default device that way of the first back end that has devices.
    std::string deviceUid{};
    unsigned int channels = 2;
    unsigned int sampleRate = 48000;
    unsigned int framesPerBuffer = 1024;
    // How many buffers the back end keeps; 0 leaves it to the back end.
    unsigned int bufferCount = 0;
    // Names the stream on the sound server.
    std::string name{};
    // Told on the back end's thread when a running stream fails (the sound server went
    // away); RtAudio has stopped the stream by then. Without it such a failure throws on
    // that thread and ends the program, so leave it out only for a stream never started.
    RtAudioErrorCallback onFailure = nullptr;
};

class SoundStream {
public:
    // Runs on the back end's thread for each buffer of `frames` frames: an output stream
    // fills `samples`, an input stream reads them (valid during the call only).
    using Buffer = void (*)(void* context, float* samples, unsigned int frames);

    SoundStream() = default;
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Closes any stream open, then opens one as asked; nothing is open when this fails.
    // INVALID_DEVICE for a device that is not present or has no channels that way.
    int open(const SoundStreamRequest& request, Buffer buffer, void* context);
    // INVALID_USE when no stream is open.
    int start();
    // Stops at once and closes the stream; returns only after the last buffer's call has
    // returned. Harmless when nothing is open.
    void close();

    // The rate the open stream runs at (a back end may pick one near the rate asked for); 0
    // while none is open.
    unsigned int sampleRate() const;

    const std::string& errorText() const { return errorText_; }

private:
    int fail(int status, std::string text);
    static int onBuffer(void* output, void* input, unsigned int frames, double streamTime, RtAudioStreamStatus status,
                        void* self);

    std::unique_ptr<RtAudio> audio_;
    SoundDirection direction_ = SoundDirection::output;
    Buffer buffer_ = nullptr;
    void* context_ = nullptr;
    std::string errorText_;
};

}  // namespace orvelo::devices::sound
