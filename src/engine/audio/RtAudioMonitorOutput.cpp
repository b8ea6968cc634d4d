#include "engine/audio/RtAudioMonitorOutput.h"

#include <RtAudio.h>

#include <optional>
#include <vector>

#include "log/Log.h"

namespace orvelo::engine {

namespace {

struct DeviceChoice {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    unsigned int index = 0;
};

// The output device named "<back end>:<device name>", on whichever back end has it.
std::optional<DeviceChoice> findOutputDevice(const std::string& deviceId) {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    for (RtAudio::Api api : apis) {
        const std::string prefix = RtAudio::getApiName(api) + ":";
        if (deviceId.rfind(prefix, 0) != 0) continue;
        const std::string name = deviceId.substr(prefix.size());
        RtAudio audio(api);
        audio.showWarnings(false);
        const unsigned int count = audio.getDeviceCount();
        for (unsigned int index = 0; index < count; ++index) {
            const RtAudio::DeviceInfo info = audio.getDeviceInfo(index);
            if (info.probed && info.outputChannels > 0 && info.name == name) return DeviceChoice{api, index};
        }
    }
    return std::nullopt;
}

// A running stream's failure (the sound server went away): RtAudio has stopped the
// stream; without this it would throw on its own thread and end the program.
void onStreamError(RtAudioError::Type type, const std::string& text) {
    log::line("MONITOR-AUDIO", log::format("stream stopped (%d): %s", int(type), text.c_str()));
}

}  // namespace

RtAudioMonitorOutput::RtAudioMonitorOutput() = default;

RtAudioMonitorOutput::~RtAudioMonitorOutput() { close(); }

int RtAudioMonitorOutput::open(const std::string& deviceId, int channels, Render render, void* context) {
    close();
    try {
        DeviceChoice choice;
        if (!deviceId.empty()) {
            const std::optional<DeviceChoice> found = findOutputDevice(deviceId);
            if (!found) return RtAudioError::INVALID_DEVICE;
            choice = *found;
        }
        // Without a device named, the first back end that has devices, and its default.
        audio_ = std::make_unique<RtAudio>(choice.api);
        audio_->showWarnings(false);
        if (audio_->getDeviceCount() == 0) {
            audio_.reset();
            return RtAudioError::NO_DEVICES_FOUND;
        }
        if (deviceId.empty()) choice.index = audio_->getDefaultOutputDevice();

        render_ = render;
        context_ = context;
        channels_ = channels;
        RtAudio::StreamParameters parameters;
        parameters.deviceId = choice.index;
        parameters.nChannels = unsigned(channels);
        parameters.firstChannel = 0;
        RtAudio::StreamOptions options;
        options.numberOfBuffers = kBufferCount;
        options.streamName = "ORVELO monitor";
        unsigned int frames = kFramesPerBuffer;
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, kSampleRate, &frames, &RtAudioMonitorOutput::onBuffer,
                           this, &options, &onStreamError);
        if (audio_->isStreamOpen()) return 0;
        audio_.reset();
        return RtAudioError::SYSTEM_ERROR;
    } catch (const RtAudioError& error) {
        audio_.reset();
        return error.getType();
    }
}

int RtAudioMonitorOutput::start() {
    if (!audio_ || !audio_->isStreamOpen()) return RtAudioError::INVALID_USE;
    try {
        audio_->startStream();
        return 0;
    } catch (const RtAudioError& error) {
        return error.getType();
    }
}

void RtAudioMonitorOutput::close() {
    if (!audio_) return;
    try {
        if (audio_->isStreamRunning()) audio_->abortStream();
        // Joins the back end's thread: no buffer is asked for after this.
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
        // Closing a stream the server dropped: nothing is left to release.
    }
    audio_.reset();
}

int RtAudioMonitorOutput::onBuffer(void* output, void*, unsigned int frames, double, unsigned int, void* self) {
    auto* stream = static_cast<RtAudioMonitorOutput*>(self);
    stream->render_(stream->context_, static_cast<float*>(output), int64_t(frames), stream->channels_);
    return 0;
}

std::unique_ptr<MonitorAudioOutput> makeRtAudioMonitorOutput() { return std::make_unique<RtAudioMonitorOutput>(); }

}  // namespace orvelo::engine
