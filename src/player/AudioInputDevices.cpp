#include "player/AudioInputDevices.h"

namespace orvelo {

QList<AudioInputDevice> AudioInputDevices::all() {
    QList<AudioInputDevice> devices;
    for (const AudioHardwareDevice& device : audioHardwareDevices())
        if (device.inputChannels > 0) devices.append({device.uid, device.name, device.inputChannels});
    return devices;
}

std::optional<AudioDeviceAddress> AudioInputDevices::deviceID(const QString& uid) {
    if (uid.isEmpty()) return std::nullopt;
    for (const AudioHardwareDevice& device : audioHardwareDevices())
        if (device.uid == uid) return device.address;
    return std::nullopt;
}

}  // namespace orvelo
