#include "player/AudioHardware.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>

#include <algorithm>

namespace orvelo {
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

void appendDevicesOf(RtAudio::Api api, std::vector<AudioHardwareDevice>& devices) {
    if (api == RtAudio::LINUX_PULSE && !pulseServerAnswers()) return;
    const QString backEnd = QString::fromStdString(RtAudio::getApiName(api));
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
            const QString name = QString::fromStdString(info.name);
            devices.push_back({
                .uid = backEnd + QLatin1Char(':') + name,
                .name = name,
                .outputChannels = int(info.outputChannels),
                .inputChannels = int(info.inputChannels),
                .isDefaultOutput = info.isDefaultOutput,
                .sampleRates = rateRanges(api, info.sampleRates),
                .address = {api, index},
            });
        }
    } catch (const RtAudioError&) {
        // The back end could not be opened: it has no devices to offer.
    }
}

}  // namespace

std::vector<AudioHardwareDevice> audioHardwareDevices() {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::vector<AudioHardwareDevice> devices;
    for (RtAudio::Api api : apis)
        if (api != RtAudio::RTAUDIO_DUMMY) appendDevicesOf(api, devices);
    return devices;
}

}  // namespace orvelo
