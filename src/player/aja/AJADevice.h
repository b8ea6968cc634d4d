#pragma once

// One AJA card as the card scan lists it: identity, state and connector counts.

#include <QHash>
#include <QString>
#include <QUuid>
#include <cstdint>

namespace orvelo::player {

struct AJADevice {
    // New for every scan result; `indexNumber` and `serialNumber` identify the card across scans.
    QUuid id;
    QString name;
    QString description;
    QString serialNumber;
    uint32_t deviceID = 0;
    uint32_t indexNumber = 0;
    bool isConnected = false;
    bool isReady = false;
    uint32_t sdiInputs = 0;
    uint32_t sdiOutputs = 0;
    uint32_t hdmiInputs = 0;
    uint32_t hdmiOutputs = 0;
    uint32_t analogInputs = 0;
    uint32_t analogOutputs = 0;
    uint32_t embeddedAudioInputChannels = 0;
    uint32_t embeddedAudioOutputChannels = 0;

    bool operator==(const AJADevice&) const = default;
};

size_t qHash(const AJADevice& device, size_t seed = 0);

}  // namespace orvelo::player
