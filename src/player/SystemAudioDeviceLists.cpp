/*
 * Serves the settings' device queries from the player's audio device classes. Each query asks
 * those classes again, so no list is kept here.
 */
#include "player/SystemAudioDeviceLists.h"

#include "player/AudioInputDevices.h"
#include "player/AudioOutputDevices.h"
#include "settings/AudioDeviceLists.h"

namespace orvelo {
namespace {

// Works for both device types because it needs only their uid, name and channelCount.
template <typename Device>
QList<AudioDevice> settingsView(const QList<Device>& devices) {
    QList<AudioDevice> listed;
    for (const Device& device : devices) listed.append({device.uid, device.name, device.channelCount});
    return listed;
}

class SystemAudioDeviceLists final : public AudioDeviceLists {
public:
    QList<AudioDevice> outputDevices() const override { return settingsView(AudioOutputDevices::all()); }
    QList<AudioDevice> inputDevices() const override { return settingsView(AudioInputDevices::all()); }
    QList<double> availableSampleRates(const QString& outputUID) const override {
        return AudioOutputDevices::availableSampleRates(outputUID);
    }
};

}  // namespace

void installSystemAudioDeviceLists() {
    // Only the address is handed over, so the object is static and outlives this call.
    static const SystemAudioDeviceLists lists;
    AudioDeviceLists::install(&lists);
}

}  // namespace orvelo
