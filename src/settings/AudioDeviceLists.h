#pragma once

// The machine's audio devices as the settings see them: listed fresh on every call, each
// with a stable text identifier. An audio back end installs its lists; tests install fakes.

#include <QList>
#include <QString>

namespace orvelo {

struct AudioDevice {
    QString uid;
    QString name;
    int channelCount = 0;
};

class AudioDeviceLists {
public:
    virtual ~AudioDeviceLists() = default;
    // Devices with at least one output channel, in the system's order.
    virtual QList<AudioDevice> outputDevices() const = 0;
    // Devices with at least one input channel, in the system's order.
    virtual QList<AudioDevice> inputDevices() const = 0;
    // Nominal rates in hertz the output device offers, ascending; empty when unknown.
    virtual QList<double> availableSampleRates(const QString& outputUID) const = 0;

    // The installed lists (the application installs the machine's), else empty ones.
    static const AudioDeviceLists& installed();
    // Not owned; pass nullptr to go back to the empty lists.
    static void install(const AudioDeviceLists* lists);
};

}  // namespace orvelo
