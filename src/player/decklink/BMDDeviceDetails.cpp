/*
 * Asks the engine for one DeckLink device and turns its C record into Qt values. fetch fills the
 * record and fromRecord converts it, so the conversion also works on a record obtained elsewhere.
 */
#include "player/decklink/BMDDeviceDetails.h"

#include <cstring>

namespace orvelo::player {

namespace {

// Takes the length from the array type and stops there, so a field filled to its last byte without
// a terminator is still read within bounds.
template <size_t N>
QString textOf(const char (&field)[N]) {
    return QString::fromUtf8(field, qsizetype(strnlen(field, N)));
}

}  // namespace

std::optional<BMDDeviceDetails> BMDDeviceDetails::fetch(int32_t bmdIndex) {
    // Zeroed first, so whatever the engine leaves unset reads as empty text, 0 or false.
    CBMDDeviceDetails record{};
    if (!zk_get_bmd_device_details(bmdIndex, &record)) return std::nullopt;
    return fromRecord(record);
}

BMDDeviceDetails BMDDeviceDetails::fromRecord(const CBMDDeviceDetails& record) {
    // The initialisers must keep the order of the members' declaration. The -1 defaults do not
    // apply here, because the record's own numbers are copied over them.
    return {.displayName = textOf(record.displayName),
            .modelName = textOf(record.modelName),
            .vendorName = textOf(record.vendorName),
            .apiVersion = textOf(record.apiVersion),
            .deviceInterface = textOf(record.deviceInterface),
            .videoOutputs = textOf(record.videoOutputs),
            .videoOutputConnectionsMask = record.videoOutputConnectionsMask,
            .videoInputs = textOf(record.videoInputs),
            .persistentID = record.persistentID,
            .subDeviceIndex = record.subDeviceIndex,
            .numSubDevices = record.numSubDevices,
            .maxAudioChannels = record.maxAudioChannels,
            .minPrerollFrames = record.minPrerollFrames,
            .hasReferenceInput = record.hasReferenceInput != 0,
            .hasLTCTimecodeInput = record.hasLTCTimecodeInput != 0,
            .supportsQuadLinkSDI = record.supportsQuadLinkSDI != 0,
            .supportsInternalKeying = record.supportsInternalKeying != 0,
            .supportsExternalKeying = record.supportsExternalKeying != 0,
            .supportsHDMITimecode = record.supportsHDMITimecode != 0};
}

}  // namespace orvelo::player
