#pragma once

// The AJA cards of this machine as the settings and the enumeration describe them.
// Each call scans afresh: cards at index 0, 1, 2, … up to the first index without one.

#include <cstdint>
#include <string>
#include <vector>

#include "devices/aja/AjaCardScanner.h"

namespace orvelo::engine {

struct AJADeviceInfo {
    std::string name;
    std::string description;
    // "Unknown" when the card has none.
    std::string serialNumber;
    uint32_t deviceID = 0;
    // The scanner index.
    uint32_t index = 0;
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
};

class AJADeviceManager {
public:
    // The cards of this machine's AJA driver.
    AJADeviceManager() = default;
    explicit AJADeviceManager(devices::aja::AjaCardScanner scanner) : scanner_(std::move(scanner)) {}

    std::vector<AJADeviceInfo> getConnectedDevices() const;
    // Texts empty and numbers zero when no card is at that index.
    AJADeviceInfo getDeviceAtIndex(unsigned index) const;
    int getDeviceCount() const;
    bool hasDevices() const;

private:
    devices::aja::AjaCardScanner scanner_;
};

}  // namespace orvelo::engine
