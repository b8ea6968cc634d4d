#pragma once

// What the driver tells of one DeckLink device, for the operator's device information.
// A value the device does not tell keeps its default.

#include <cstdint>
#include <optional>
#include <string>

namespace orvelo::devices::decklink {

struct DeckLinkDeviceDetails {
    std::string displayName;
    std::string modelName;
    std::string vendorName;
    std::string apiVersion;
    // "PCIe", "Thunderbolt", "USB", or empty for another or unknown bus.
    std::string deviceInterface;
    // The names of the connection bits ("SDI, HDMI"), and the output bits themselves.
    std::string videoOutputs;
    int32_t videoOutputConnectionsMask = 0;
    std::string videoInputs;
    int64_t persistentId = -1;
    int32_t subDeviceIndex = -1;
    int32_t numSubDevices = 0;
    int32_t maxAudioChannels = 0;
    int32_t minPrerollFrames = 0;
    bool hasReferenceInput = false;
    bool hasLTCTimecodeInput = false;
    bool supportsQuadLinkSDI = false;
    bool supportsInternalKeying = false;
    bool supportsExternalKeying = false;
    bool supportsHDMITimecode = false;
};

// The device at `iteratorIndex` of the DeckLink iterator (counting every device); none
// without the API or when there are fewer devices.
std::optional<DeckLinkDeviceDetails> readDeckLinkDeviceDetails(int32_t iteratorIndex);

// The names of the set connection bits, in bit order, joined with ", ".
std::string deckLinkConnectionNames(int64_t connections);

}  // namespace orvelo::devices::decklink
