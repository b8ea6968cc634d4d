/*
 * Turns the cards the scanner yields into C records through one shared helper, so the full list
 * and the single lookup fill every field in the same way.
 */
#include "engine/output/aja/AJADeviceManager.h"

#include "engine/base/CTextFields.h"

#include <cstring>

namespace orvelo::engine {

namespace {

// Connector and channel counts are 16-bit quantities on the card.
uint32_t count16(uint32_t value) { return value & 0xFFFFu; }

AJADeviceInfoC describe(const devices::aja::AjaCard& card, unsigned index) {
    const devices::aja::AjaCardFeatures features = card.features();
    AJADeviceInfoC info;
    // Padding too: the record crosses the C interface byte for byte.
    std::memset(&info, 0, sizeof info);
    copyTruncated(card.displayName(), info.name, sizeof info.name);
    copyTruncated(card.description(), info.description, sizeof info.description);
    copyTruncated(card.serialNumberText().value_or("Unknown"), info.serialNumber, sizeof info.serialNumber);
    info.deviceID = card.deviceId();
    // Only the low 16 bits of the index are kept, as with the counts below.
    info.indexNumber = count16(index);
    info.isConnected = card.isOpen() ? 1 : 0;
    info.isReady = card.isDeviceReady() ? 1 : 0;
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

std::vector<AJADeviceInfoC> AJADeviceManager::getConnectedDevices() const {
    std::vector<AJADeviceInfoC> cards;
    for (unsigned index = 0;; ++index) {
        // The shared pointer keeps the card alive while it is being described.
        const std::shared_ptr<devices::aja::AjaCard> card = scanner_.deviceAtIndex(index);
        if (!card) return cards;
        cards.push_back(describe(*card, index));
    }
}

// A zero isConnected does not by itself mean that no card was found: describe also gives it to a
// card that is present but not open.
AJADeviceInfoC AJADeviceManager::getDeviceAtIndex(unsigned index) const {
    const std::shared_ptr<devices::aja::AjaCard> card = scanner_.deviceAtIndex(index);
    return card ? describe(*card, index) : AJADeviceInfoC{};
}

// Takes the scanner's own count rather than walking the indices as getConnectedDevices does.
int AJADeviceManager::getDeviceCount() const { return scanner_.deviceCount(); }

// Index 0 is enough to ask, because getConnectedDevices stops at the first index without a card.
bool AJADeviceManager::hasDevices() const { return scanner_.deviceAtIndex(0) != nullptr; }

}  // namespace orvelo::engine
