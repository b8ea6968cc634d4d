#pragma once

// The sound input the LTC receiver captures: one stream of every input channel of a device,
// interleaved 32-bit float at the device's own rate, whose back end hands over each block
// from a thread of its own. RtAudioLTCInput is the real one; the tests' and benchmark's
// ScriptedLTCInput plays blocks they give it. Status codes are the back end's own; 0 is success.

#include <QString>

#include <functional>
#include <memory>

namespace orvelo {

class LTCAudioInput {
public:
    // Runs on the back end's thread for each block; the samples are valid during the call only.
    using BlockCallback = void (*)(void* context, const float* interleaved, int frames);

    struct Format {
        double sampleRate = 0;
        int channels = 0;
    };

    virtual ~LTCAudioInput() = default;

    // Names the back end in the capture log line.
    virtual QString backEndName() const = 0;
    // The device's own rate and input channel count.
    virtual int readFormat(const QString& deviceUID, Format& format) = 0;
    virtual int open(const QString& deviceUID, const Format& format, BlockCallback callback, void* context) = 0;
    virtual int start() = 0;
    // Stops and closes the stream; returns only after the last callback has returned.
    // Harmless when nothing is open.
    virtual void close() = 0;
};

// Makes a back end for one capture; nullptr when the sound system cannot be reached at all.
using LTCAudioInputFactory = std::function<std::unique_ptr<LTCAudioInput>()>;

}  // namespace orvelo
