#include "player/AudioOutputDevices.h"

#include "devices/sound/SoundStream.h"
#include "log/Log.h"
#include "player/SampleRateRanges.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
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
    return device ? std::max(device->outputChannels, 1) : kChannelCountWhenUnknown;
}

bool AudioOutputDevices::setSampleRate(double rate, const QString& uid) {
    if (!(rate > 0) || !std::isfinite(rate)) return false;
    const std::optional<devices::sound::SoundDevice> device = findDevice(uid);
    if (!device || device->outputChannels < 1) return false;
    if (rate <= double(std::numeric_limits<unsigned int>::max()) &&
        devices::sound::outputStreamOpensAt(*device, static_cast<unsigned int>(std::lround(rate))))
        return true;
    if (firstReportOf(uid, rate)) {
        const QByteArray shown = uid.isEmpty() ? QByteArrayLiteral("(default)") : uid.toUtf8();
        log::warning("MONITOR-AUDIO", log::format("sample rate %.0f cannot be set on '%s': it follows the sound server",
                                                  rate, shown.constData()));
    }
    return false;
}

}  // namespace orvelo
