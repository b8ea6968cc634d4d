#include "player/AudioOutputDevices.h"

#include "log/Log.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvelo {
namespace {

constexpr int kChannelCountWhenUnknown = 2;
constexpr unsigned int kProbeFrames = 512;

int silentBuffer(void*, void*, unsigned int, double, RtAudioStreamStatus, void*) { return 0; }

// Whether the device's back end opens an output stream on it at `rate`: ALSA then runs the
// card at that rate, JACK only at its server's own, PulseAudio resamples any rate it takes
// to the sink's. The stream is closed unstarted, so no buffer is ever asked for.
bool outputStreamOpensAt(const AudioHardwareDevice& device, unsigned int rate) {
    try {
        RtAudio audio(device.address.api);
        audio.showWarnings(false);
        RtAudio::StreamParameters output;
        output.deviceId = device.address.index;
        output.nChannels = unsigned(std::min(device.outputChannels, kChannelCountWhenUnknown));
        unsigned int frames = kProbeFrames;
        audio.openStream(&output, nullptr, RTAUDIO_FLOAT32, rate, &frames, &silentBuffer);
        const bool opened = audio.isStreamOpen();
        if (opened) audio.closeStream();
        return opened;
    } catch (const RtAudioError&) {
        return false;
    }
}

// Each device and rate is reported once per run: the routing is applied again at every
// settings change, and the answer does not change with it.
bool firstReportOf(const QString& uid, double rate) {
    static QMutex mutex;
    static QSet<QString> reported;
    const QMutexLocker lock(&mutex);
    const QString key = uid + QLatin1Char('@') + QString::number(rate, 'f', 0);
    if (reported.contains(key)) return false;
    reported.insert(key);
    return true;
}

}  // namespace

QList<AudioOutputDevice> AudioOutputDevices::all() {
    QList<AudioOutputDevice> devices;
    for (const AudioHardwareDevice& device : audioHardwareDevices())
        if (device.outputChannels > 0) devices.append({device.uid, device.name, device.outputChannels});
    return devices;
}

QList<double> AudioOutputDevices::availableSampleRates(const QString& uid) {
    const std::optional<AudioHardwareDevice> device = findDevice(uid);
    return device ? expandSampleRateRanges(device->sampleRates) : QList<double>{};
}

int AudioOutputDevices::channelCount(const QString& uid) {
    if (uid.isEmpty()) return kChannelCountWhenUnknown;
    for (const AudioOutputDevice& device : all())
        if (device.uid == uid) return std::max(device.channelCount, 1);
    return kChannelCountWhenUnknown;
}

bool AudioOutputDevices::setSampleRate(double rate, const QString& uid) {
    if (!(rate > 0) || !std::isfinite(rate)) return false;
    const std::optional<AudioHardwareDevice> device = findDevice(uid);
    if (!device || device->outputChannels < 1) return false;
    if (rate <= double(std::numeric_limits<unsigned int>::max()) &&
        outputStreamOpensAt(*device, static_cast<unsigned int>(std::lround(rate))))
        return true;
    if (firstReportOf(uid, rate)) {
        const QByteArray shown = uid.isEmpty() ? QByteArrayLiteral("(default)") : uid.toUtf8();
        log::warning("MONITOR-AUDIO", log::format("sample rate %.0f cannot be set on '%s': it follows the sound server",
                                                  rate, shown.constData()));
    }
    return false;
}

std::optional<AudioHardwareDevice> AudioOutputDevices::findDevice(const QString& uid) {
    for (AudioHardwareDevice& device : audioHardwareDevices())
        if (uid.isEmpty() ? device.isDefaultOutput : device.uid == uid) return std::move(device);
    return std::nullopt;
}

}  // namespace orvelo
