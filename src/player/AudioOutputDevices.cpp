/*
 * Answers each question about playback devices from a fresh lookup. Rate questions go through
 * findDevice, which also accepts capture devices, whereas channelCount looks among outputs only
 * and answers the empty identifier without a lookup. setSampleRate only compares the rate with the
 * device's expanded list.
 */
#include "player/AudioOutputDevices.h"

#include "player/SampleRateRanges.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvelo {
namespace {

constexpr int kChannelCountWhenUnknown = 2;

// The device with that identifier, of either direction; the empty identifier gives the
// default output device.
std::optional<devices::sound::SoundDevice> findDevice(const QString& uid) {
    return uid.isEmpty() ? devices::sound::findDefaultOutputDevice()
                         : devices::sound::findSoundDevice(uid.toStdString());
}

}  // namespace

QList<AudioOutputDevice> AudioOutputDevices::all() {
    QList<AudioOutputDevice> listed;
    for (const devices::sound::SoundDevice& device : devices::sound::listSoundDevices())
        if (device.outputChannels > 0)
            listed.append(
                {QString::fromStdString(device.uid), QString::fromStdString(device.name), device.outputChannels});
    return listed;
}

QList<double> AudioOutputDevices::availableSampleRates(const QString& uid) {
    const std::optional<devices::sound::SoundDevice> device = findDevice(uid);
    return device ? expandSampleRateRanges(device->sampleRates) : QList<double>{};
}

int AudioOutputDevices::channelCount(const QString& uid) {
    if (uid.isEmpty()) return kChannelCountWhenUnknown;
    const std::optional<devices::sound::SoundDevice> device =
        devices::sound::findSoundDevice(uid.toStdString(), devices::sound::SoundDirection::output);
    // A device found with 0 channels gives 1; one not found gives 2.
    return device ? std::max(device->outputChannels, 1) : kChannelCountWhenUnknown;
}

bool AudioOutputDevices::setSampleRate(double rate, const QString& uid) {
    // NaN fails every comparison, so !(rate > 0) refuses it where rate <= 0 would not; infinity
    // needs the second test.
    if (!(rate > 0) || !std::isfinite(rate)) return false;
    const std::optional<devices::sound::SoundDevice> device = findDevice(uid);
    // The match is exact: 44100.5 does not match a listed 44100.
    return device && device->outputChannels > 0 && expandSampleRateRanges(device->sampleRates).contains(rate);
}

}  // namespace orvelo
