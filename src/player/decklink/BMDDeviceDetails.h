#pragma once

// Everything the DeckLink driver tells about one device, for the Device tab.

#include <QString>
#include <cstdint>
#include <optional>

#include "engine/player_api.h"

namespace orvelo::player {

struct BMDDeviceDetails {
    QString displayName;
    QString modelName;
    QString vendorName;
    QString apiVersion;
    QString deviceInterface;
    QString videoOutputs;
    // A mask of BMDConnector values.
    int64_t videoOutputConnectionsMask = 0;
    QString videoInputs;
    // -1 when the device does not tell them.
    int64_t persistentID = -1;
    int64_t subDeviceIndex = -1;
    int64_t numSubDevices = 0;
    int64_t maxAudioChannels = 0;
    int64_t minPrerollFrames = 0;
    bool hasReferenceInput = false;
    bool hasLTCTimecodeInput = false;
    bool supportsQuadLinkSDI = false;
    bool supportsInternalKeying = false;
    bool supportsExternalKeying = false;
    bool supportsHDMITimecode = false;

    // The device at that DeckLink index (counting devices without output); none when no
    // device is there or the driver is missing. Blocks while the driver is asked.
    static std::optional<BMDDeviceDetails> fetch(int32_t bmdIndex);
    static BMDDeviceDetails fromRecord(const CBMDDeviceDetails& record);

    bool operator==(const BMDDeviceDetails&) const = default;
};

}  // namespace orvelo::player
