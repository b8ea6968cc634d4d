#pragma once

// The sound devices that can play, for the monitor-audio output and its sample rate. Every
// call asks the sound system again, on the calling thread; nothing is cached. Devices are
// named by their stable identifier (see devices/sound/SoundDevices.h), never by a list
// position.

#include <QList>
#include <QString>

namespace orvelo {

struct AudioOutputDevice {
    QString uid;
    QString name;
    // Output channels of the device.
    int channelCount = 0;

    bool operator==(const AudioOutputDevice&) const = default;
};

class AudioOutputDevices {
public:
    AudioOutputDevices() = delete;

    // Every device with at least one output channel, in the sound system's order.
    static QList<AudioOutputDevice> all();
    // Rates in hertz the device offers, ascending, without repeats; empty when the device is
    // not found. The empty identifier means the default output device.
    static QList<double> availableSampleRates(const QString& uid);
    // The device's output channels, at least 1; 2 for the empty identifier or a device that
    // is not present.
    static int channelCount(const QString& uid);
    // True when the output device runs a stream at `rate`: its back end opens one there
    // (ALSA sets the card to it, PulseAudio resamples it, JACK takes only its server's
    // rate). False without touching anything for a rate not above 0 or a device not found
    // (the empty identifier means the default output device). A rate the device refuses
    // follows the sound server: said once per device and rate, returned false every time.
    static bool setSampleRate(double rate, const QString& uid);
};

}  // namespace orvelo
