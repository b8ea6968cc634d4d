// The C interface of the DeckLink driver: its version and what it tells of one device.

#include <cstring>

#include "devices/decklink/DeckLinkApiVersion.h"
#include "devices/decklink/DeckLinkDeviceDetails.h"
#include "engine/api/CRecordConversion.h"
#include "engine/player_api.h"
#include "log/Log.h"

using namespace orvelo::devices::decklink;

namespace {

// The oldest major version of Desktop Video the DeckLink output is written for.
constexpr int kMinimumDriverMajor = 16;

// Copies the details into the fixed-size C record. Each text is bounded by the size of its own
// field and cut if longer. This works only while those fields are arrays: for a pointer, sizeof
// would give the size of the pointer.
void fillRecord(const DeckLinkDeviceDetails& details, CBMDDeviceDetails& record) {
    using orvelo::engine::copyTruncated;
    copyTruncated(details.displayName, record.displayName, sizeof record.displayName);
    copyTruncated(details.modelName, record.modelName, sizeof record.modelName);
    copyTruncated(details.vendorName, record.vendorName, sizeof record.vendorName);
    copyTruncated(details.apiVersion, record.apiVersion, sizeof record.apiVersion);
    copyTruncated(details.deviceInterface, record.deviceInterface, sizeof record.deviceInterface);
    copyTruncated(details.videoOutputs, record.videoOutputs, sizeof record.videoOutputs);
    record.videoOutputConnectionsMask = details.videoOutputConnectionsMask;
    copyTruncated(details.videoInputs, record.videoInputs, sizeof record.videoInputs);
    record.persistentID = details.persistentId;
    record.subDeviceIndex = details.subDeviceIndex;
    record.numSubDevices = details.numSubDevices;
    record.maxAudioChannels = details.maxAudioChannels;
    record.minPrerollFrames = details.minPrerollFrames;
    record.hasReferenceInput = details.hasReferenceInput;
    record.hasLTCTimecodeInput = details.hasLTCTimecodeInput;
    record.supportsQuadLinkSDI = details.supportsQuadLinkSDI;
    record.supportsInternalKeying = details.supportsInternalKeying;
    record.supportsExternalKeying = details.supportsExternalKeying;
    record.supportsHDMITimecode = details.supportsHDMITimecode;
}

}  // namespace

extern "C" {

// Returns 0 if no version or no version number can be read, 2 if the major version is below the
// minimum and 1 otherwise: major 15 gives 2, major 16 gives 1. The text buffer is optional and
// doesn't affect the result.
int32_t zk_get_bmd_driver_status(char* version, int32_t len) {
    const bool bufferUsable = version != nullptr && len >= 1;
    if (bufferUsable) version[0] = '\0';
    const std::optional<DeckLinkApiVersion> installed = readDeckLinkApiVersion();
    if (!installed) return 0;
    // Copied before the number is checked, so a version that has a text but no number still
    // reaches the caller along with the result 0.
    if (bufferUsable) orvelo::engine::copyTruncated(installed->text, version, size_t(len));
    if (!installed->number) return 0;
    const int major = deckLinkMajorVersion(*installed->number);
    // The log prints the caller's buffer, so the text may be cut to len. An unusable buffer may be
    // null or have no room for a closing zero, hence the "?".
    orvelo::log::line("BMD-SINK", orvelo::log::format("Desktop Video installed: %s (major %d, minimum %d)",
                                                      bufferUsable ? version : "?", major, kMinimumDriverMajor));
    return major < kMinimumDriverMajor ? 2 : 1;
}

bool zk_get_bmd_device_details(int32_t bmdIndex, CBMDDeviceDetails* out) {
    if (out == nullptr) return false;
    // Clearing the record first means a failed read leaves empty texts and false flags instead of
    // the caller's old bytes.
    std::memset(out, 0, sizeof *out);
    // These two have to follow the memset, which would wipe them. With -1 a failed read can be
    // told from an ID or index of 0.
    out->persistentID = -1;
    out->subDeviceIndex = -1;
    const std::optional<DeckLinkDeviceDetails> details = readDeckLinkDeviceDetails(bmdIndex);
    if (!details) return false;
    fillRecord(*details, *out);
    return true;
}

}  // extern "C"
