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
    // True when the output device offers `rate` (availableSampleRates), so that the
    // monitor's stream opens there: a device here runs at the rate of the stream opened on
    // it, and the player opens the monitor's at the rate it is given
    // (VideoPlayer::setMonitorSampleRate), off the calling thread. Opens no stream and
    // changes nothing; false for a rate not above 0 or a device not found (the empty
    // identifier means the default output device).
    static bool setSampleRate(double rate, const QString& uid);
};

}  // namespace orvelo
