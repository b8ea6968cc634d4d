#pragma once

// The sound devices that can capture, for the LTC input. Every call asks the sound system
// again, on the calling thread; nothing is cached. Devices are named by their stable
// identifier (see AudioHardware.h), never by a list position.

#include "player/AudioHardware.h"

#include <QList>
#include <QString>

#include <optional>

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
    // Where to open the device with that identifier now, whatever its direction; none for
    // the empty identifier or a device that is not present.
    static std::optional<AudioDeviceAddress> deviceID(const QString& uid);
};

}  // namespace orvelo
