#pragma once

// The monitor's sound device through RtAudio (PulseAudio, ALSA or JACK). A device is
// named by a stable text, the back end's name and the device's name: "pulse:Null
// Output". Status codes are RtAudio's error types.

#include <memory>

#include "devices/sound/SoundStream.h"
#include "engine/audio/MonitorAudioOutput.h"

namespace orvelo::engine {

class RtAudioMonitorOutput final : public MonitorAudioOutput {
public:
    RtAudioMonitorOutput();
    ~RtAudioMonitorOutput() override;

    int open(const std::string& deviceId, int channels, uint32_t sampleRate, Render render, void* context) override;
    uint32_t sampleRate() const override;
    int start() override;
    void close() override;

private:
    static void onBuffer(void* self, float* samples, unsigned int frames);

    devices::sound::SoundStream stream_;
    Render render_ = nullptr;
    void* context_ = nullptr;
    int channels_ = 0;
};

std::unique_ptr<MonitorAudioOutput> makeRtAudioMonitorOutput();

}  // namespace orvelo::engine
