#pragma once

// The LTC input through RtAudio (PulseAudio, ALSA or JACK). Devices are found by their
// stable identifier (see devices/sound/SoundDevices.h); status codes are RtAudio's error
// types.

#include "devices/sound/SoundStream.h"
#include "remote/LTCAudioInput.h"

namespace orvelo {

class RtAudioLTCInput final : public LTCAudioInput {
public:
    // Blocks are asked for at this size: RtAudio needs one, and 1024 frames (about 21 ms
    // at 48 kHz) keeps the hand-off to the main thread well inside a frame of timecode.
    static constexpr unsigned int kFramesPerBlock = 1024;

    RtAudioLTCInput();
    ~RtAudioLTCInput() override;

    QString backEndName() const override { return QStringLiteral("RtAudio"); }
    int readFormat(const QString& deviceUID, Format& format) override;
    int open(const QString& deviceUID, const Format& format, BlockCallback callback, void* context) override;
    int start() override;
    void close() override;

private:
    static void onBlock(void* self, float* samples, unsigned int frames);

    devices::sound::SoundStream stream_;
    BlockCallback callback_ = nullptr;
    void* context_ = nullptr;
};

std::unique_ptr<LTCAudioInput> makeRtAudioLTCInput();

}  // namespace orvelo
