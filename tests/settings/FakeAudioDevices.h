#pragma once

#include "settings/AudioDeviceLists.h"

#include <QHash>

namespace orvelo::test {

// Audio device lists a test fills in; installed while it lives.
class FakeAudioDevices final : public AudioDeviceLists {
public:
    FakeAudioDevices() { install(this); }
    ~FakeAudioDevices() override { install(nullptr); }

    QList<AudioDevice> outputDevices() const override { return outputs; }
    QList<AudioDevice> inputDevices() const override { return inputs; }
    QList<double> availableSampleRates(const QString& uid) const override { return rates.value(uid); }

    QList<AudioDevice> outputs;
    QList<AudioDevice> inputs;
    QHash<QString, QList<double>> rates;
};

}  // namespace orvelo::test
