#include "player/AudioOutputDevices.h"

#include "log/Log.h"

#include <algorithm>
#include <cerrno>

namespace orvelo {
namespace {

// The status logged when a device's rate cannot be set: the operation is not supported.
constexpr int kRateNotSettable = -ENOTSUP;
constexpr int kChannelCountWhenUnknown = 2;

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
    if (!(rate > 0) || !findDevice(uid)) return false;
    const QByteArray shown = uid.isEmpty() ? QByteArrayLiteral("(default)") : uid.toUtf8();
    log::line("MONITOR-AUDIO",
              log::format("set sample rate %.0f on '%s' failed: %d", rate, shown.constData(), kRateNotSettable));
    return false;
}

std::optional<AudioHardwareDevice> AudioOutputDevices::findDevice(const QString& uid) {
    for (AudioHardwareDevice& device : audioHardwareDevices())
        if (uid.isEmpty() ? device.isDefaultOutput : device.uid == uid) return std::move(device);
    return std::nullopt;
}

}  // namespace orvelo
