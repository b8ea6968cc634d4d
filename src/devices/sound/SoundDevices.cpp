#include "devices/sound/SoundDevices.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>

#include <algorithm>

namespace orvelo::devices::sound {
namespace {

// PulseAudio resamples every stream, so its devices take any rate between the lowest and
// the highest that RtAudio lists for them; the other back ends list the rates the device
// itself runs at (ALSA probes the card, JACK runs at its server's one rate).
std::vector<SampleRateRange> rateRanges(RtAudio::Api api, const std::vector<unsigned int>& rates) {
    if (rates.empty()) return {};
    if (api == RtAudio::LINUX_PULSE) {
        const auto [lowest, highest] = std::minmax_element(rates.begin(), rates.end());
        return {{double(*lowest), double(*highest)}};
    }
    std::vector<SampleRateRange> ranges;
    for (unsigned int rate : rates) ranges.push_back({double(rate), double(rate)});
    return ranges;
}

// RtAudio keeps its last PulseAudio device list in a process-wide table and hands it out
// again when the server cannot be reached, so devices of a server that went away would stay
// listed. The server is asked directly first.
bool pulseServerAnswers() {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "ORVELO device list");
    bool answers = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
        pa_context_state_t state = pa_context_get_state(context);
        while (PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY && pa_mainloop_iterate(loop, 1, nullptr) >= 0)
            state = pa_context_get_state(context);
        answers = state == PA_CONTEXT_READY;
        pa_context_disconnect(context);
    }
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    return answers;
}

void appendDevicesOf(RtAudio::Api api, std::vector<SoundDevice>& devices) {
    if (api == RtAudio::LINUX_PULSE && !pulseServerAnswers()) return;
    const std::string backEnd = RtAudio::getApiName(api);
    try {
        RtAudio audio(api);
        // A back end with no server to reach is an ordinary state here, not a warning.
        audio.showWarnings(false);
        const unsigned int count = audio.getDeviceCount();
        for (unsigned int index = 0; index < count; ++index) {
            RtAudio::DeviceInfo info;
            try {
                info = audio.getDeviceInfo(index);
            } catch (const RtAudioError&) {
                continue;  // gone since the count was read
            }
            if (!info.probed || info.name.empty()) continue;
            devices.push_back({
                .uid = backEnd + ':' + info.name,
                .name = info.name,
                .outputChannels = int(info.outputChannels),
                .inputChannels = int(info.inputChannels),
                .isDefaultOutput = info.isDefaultOutput,
                .preferredSampleRate = info.preferredSampleRate,
                .sampleRates = rateRanges(api, info.sampleRates),
                .address = {api, index},
            });
        }
    } catch (const RtAudioError&) {
        // The back end could not be opened: it has no devices to offer.
    }
}

std::vector<RtAudio::Api> backEnds() {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::erase(apis, RtAudio::RTAUDIO_DUMMY);
    return apis;
}

}  // namespace

std::vector<SoundDevice> listSoundDevices() {
    std::vector<SoundDevice> devices;
    for (RtAudio::Api api : backEnds()) appendDevicesOf(api, devices);
    return devices;
}

std::optional<SoundDevice> findSoundDevice(const std::string& uid, std::optional<SoundDirection> direction) {
    for (RtAudio::Api api : backEnds()) {
        if (!uid.starts_with(RtAudio::getApiName(api) + ':')) continue;
        std::vector<SoundDevice> devices;
        appendDevicesOf(api, devices);
        for (SoundDevice& device : devices)
            if (device.uid == uid && (!direction || device.channels(*direction) > 0)) return std::move(device);
    }
    return std::nullopt;
}

std::optional<SoundDevice> findDefaultOutputDevice() {
    for (SoundDevice& device : listSoundDevices())
        if (device.isDefaultOutput) return std::move(device);
    return std::nullopt;
}

}  // namespace orvelo::devices::sound
