#include "engine/output/aja/AJADeviceManager.h"

namespace orvelo::engine {

namespace {

// Connector and channel counts are 16-bit quantities on the card.
uint32_t count16(uint32_t value) { return value & 0xFFFFu; }

AJADeviceInfo describe(const devices::aja::AjaCard& card, unsigned index) {
    const devices::aja::AjaCardFeatures features = card.features();
    AJADeviceInfo info;
    info.name = card.displayName();
    info.description = card.description();
    info.serialNumber = card.serialNumberText().value_or("Unknown");
    info.deviceID = card.deviceId();
    info.index = count16(index);
    info.isConnected = card.isOpen();
    info.isReady = card.isDeviceReady();
    info.sdiInputs = count16(features.sdiInputs);
    info.sdiOutputs = count16(features.sdiOutputs);
    info.hdmiInputs = count16(features.hdmiInputs);
    info.hdmiOutputs = count16(features.hdmiOutputs);
    info.analogInputs = count16(features.analogInputs);
    info.analogOutputs = count16(features.analogOutputs);
    info.embeddedAudioInputChannels = count16(features.embeddedAudioInputChannels);
    info.embeddedAudioOutputChannels = count16(features.embeddedAudioOutputChannels);
    return info;
}

}  // namespace

std::vector<AJADeviceInfo> AJADeviceManager::getConnectedDevices() const {
    std::vector<AJADeviceInfo> cards;
    for (unsigned index = 0;; ++index) {
        const std::shared_ptr<devices::aja::AjaCard> card = scanner_.deviceAtIndex(index);
        if (!card) return cards;
        cards.push_back(describe(*card, index));
    }
}

AJADeviceInfo AJADeviceManager::getDeviceAtIndex(unsigned index) const {
    const std::shared_ptr<devices::aja::AjaCard> card = scanner_.deviceAtIndex(index);
    return card ? describe(*card, index) : AJADeviceInfo{};
}

int AJADeviceManager::getDeviceCount() const { return scanner_.deviceCount(); }

bool AJADeviceManager::hasDevices() const { return scanner_.deviceAtIndex(0) != nullptr; }

}  // namespace orvelo::engine
