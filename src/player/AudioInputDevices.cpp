/*
 * Filters the sound system's devices on their input channels and converts the strings from UTF-8;
 * a device that also plays is still listed.
 */
#include "player/AudioInputDevices.h"

#include "devices/sound/SoundDevices.h"

namespace orvelo {

QList<AudioInputDevice> AudioInputDevices::all() {
    QList<AudioInputDevice> listed;
    for (const devices::sound::SoundDevice& device : devices::sound::listSoundDevices())
        if (device.inputChannels > 0)
            listed.append(
                {QString::fromStdString(device.uid), QString::fromStdString(device.name), device.inputChannels});
    return listed;
}

}  // namespace orvelo
