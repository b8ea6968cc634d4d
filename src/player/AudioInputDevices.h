#pragma once

// The sound devices that can capture, for the LTC input's device choice. Every call asks
// the sound system again, on the calling thread; nothing is cached. Devices are named by
// their stable identifier (see devices/sound/SoundDevices.h), never by a list position.

#include <QList>
#include <QString>

namespace orvelo {

struct AudioInputDevice {
    QString uid;
    QString name;
    // Input channels of the device.
    int channelCount = 0;

    bool operator==(const AudioInputDevice&) const = default;
};

class AudioInputDevices {
public:
    AudioInputDevices() = delete;

    // Every device with at least one input channel, in the sound system's order.
    static QList<AudioInputDevice> all();
};

}  // namespace orvelo
