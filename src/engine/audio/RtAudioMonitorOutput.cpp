#include "engine/audio/RtAudioMonitorOutput.h"

#include "log/Log.h"

namespace orvelo::engine {

namespace {

// A running stream's failure (the sound server went away): RtAudio has stopped the
// stream; without this it would throw on its own thread and end the program.
void onStreamError(RtAudioError::Type type, const std::string& text) {
    log::line("MONITOR-AUDIO", log::format("stream stopped (%d): %s", int(type), text.c_str()));
}

}  // namespace

RtAudioMonitorOutput::RtAudioMonitorOutput() = default;

RtAudioMonitorOutput::~RtAudioMonitorOutput() { close(); }

int RtAudioMonitorOutput::open(const std::string& deviceId, int channels, uint32_t sampleRate, Render render,
                               void* context) {
    close();  // first: the running stream's thread reads what is set below
    render_ = render;
    context_ = context;
    channels_ = channels;
    return stream_.open(
        {
            .direction = devices::sound::SoundDirection::output,
            .deviceUid = deviceId,
            .channels = unsigned(channels),
            .sampleRate = sampleRate,
            .framesPerBuffer = kFramesPerBuffer,
            .bufferCount = kBufferCount,
            .name = "ORVELO monitor",
            .onFailure = &onStreamError,
        },
        &RtAudioMonitorOutput::onBuffer, this);
}

uint32_t RtAudioMonitorOutput::sampleRate() const { return stream_.sampleRate(); }

int RtAudioMonitorOutput::start() { return stream_.start(); }

void RtAudioMonitorOutput::close() { stream_.close(); }

void RtAudioMonitorOutput::onBuffer(void* self, float* samples, unsigned int frames) {
    auto* output = static_cast<RtAudioMonitorOutput*>(self);
    output->render_(output->context_, samples, int64_t(frames), output->channels_);
}

std::unique_ptr<MonitorAudioOutput> makeRtAudioMonitorOutput() { return std::make_unique<RtAudioMonitorOutput>(); }

}  // namespace orvelo::engine
