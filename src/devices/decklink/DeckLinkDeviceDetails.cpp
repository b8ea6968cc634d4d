/*
 * Collects what one DeckLink device tells about itself. readDeckLinkDeviceDetails steps a fresh
 * iterator to the wanted device, asks the device for its names, has readAttributes fill in the
 * rest through an AttributeReader, and adds the driver's version text. A query that fails costs
 * only its own field; there is no result at all only for a negative index, a missing iterator or a
 * missing device.
 */
#include "devices/decklink/DeckLinkDeviceDetails.h"

#include <array>
#include <utility>

#include "devices/decklink/DeckLinkApiVersion.h"
#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::devices::decklink {

namespace {

// Attributes of later drivers that API 10.11's headers do not name: the frames to preroll
// ('mprf') and whether HDMI carries timecode ('htim'). An older driver does not answer them.
constexpr BMDDeckLinkAttributeID kMinimumPrerollFrames = 0x6D707266;
constexpr BMDDeckLinkAttributeID kSupportsHDMITimecode = 0x6874696D;

// The Ethernet bit is newer than API 10.11's headers.
constexpr int64_t kVideoConnectionEthernet = 1 << 6;

const char* interfaceName(int64_t bus) {
    switch (bus) {
    case bmdDeviceInterfacePCI: return "PCIe";
    case bmdDeviceInterfaceThunderbolt: return "Thunderbolt";
    case bmdDeviceInterfaceUSB: return "USB";
    default: return "";
    }
}

// Each setter runs only when its query succeeds, so an attribute the device lacks keeps the default.
class AttributeReader {
public:
    // When the device offers no attributes interface, attributes_ is empty and the reads below
    // leave their fields alone.
    explicit AttributeReader(IDeckLink* device)
        : attributes_(queryDeckLinkInterface<IDeckLinkAttributes>(device, IID_IDeckLinkAttributes)) {}

    // The driver answers in 64 bits and the cast narrows to the field's type, so an int32_t field
    // cannot hold a larger value.
    template <typename Field>
    void readInt(BMDDeckLinkAttributeID id, Field& field) {
        int64_t value = 0;
        if (attributes_ && attributes_->GetInt(id, &value) == S_OK) field = Field(value);
    }
    void readFlag(BMDDeckLinkAttributeID id, bool& field) {
        bool value = false;
        if (attributes_ && attributes_->GetFlag(id, &value) == S_OK) field = value;
    }
    void readString(BMDDeckLinkAttributeID id, std::string& field) {
        if (!attributes_) return;
        // Starts as null because takeDeckLinkString frees the pointer even when the query failed
        // without setting it.
        const char* text = nullptr;
        if (auto value = takeDeckLinkString(attributes_->GetString(id, &text), text)) field = std::move(*value);
    }
    // For values that are converted before they are stored, such as the bus code and the
    // connection bits.
    std::optional<int64_t> intValue(BMDDeckLinkAttributeID id) {
        int64_t value = 0;
        if (attributes_ && attributes_->GetInt(id, &value) == S_OK) return value;
        return std::nullopt;
    }

private:
    DeckLinkRef<IDeckLinkAttributes> attributes_;
};

void readAttributes(IDeckLink* device, DeckLinkDeviceDetails& details) {
    AttributeReader reader(device);
    reader.readString(BMDDeckLinkVendorName, details.vendorName);
    reader.readInt(BMDDeckLinkPersistentID, details.persistentId);
    reader.readInt(BMDDeckLinkSubDeviceIndex, details.subDeviceIndex);
    reader.readInt(BMDDeckLinkNumberOfSubDevices, details.numSubDevices);
    reader.readInt(BMDDeckLinkMaximumAudioChannels, details.maxAudioChannels);
    reader.readInt(kMinimumPrerollFrames, details.minPrerollFrames);
    if (const auto bus = reader.intValue(BMDDeckLinkDeviceInterface)) details.deviceInterface = interfaceName(*bus);
    if (const auto outputs = reader.intValue(BMDDeckLinkVideoOutputConnections)) {
        details.videoOutputs = deckLinkConnectionNames(*outputs);
        // The step through uint32_t keeps the low 32 bits as a pattern; the number itself has no
        // meaning as a quantity.
        details.videoOutputConnectionsMask = int32_t(uint32_t(*outputs));
    }
    if (const auto inputs = reader.intValue(BMDDeckLinkVideoInputConnections))
        details.videoInputs = deckLinkConnectionNames(*inputs);
    reader.readFlag(BMDDeckLinkHasReferenceInput, details.hasReferenceInput);
    reader.readFlag(BMDDeckLinkHasLTCTimecodeInput, details.hasLTCTimecodeInput);
    reader.readFlag(BMDDeckLinkSupportsQuadLinkSDI, details.supportsQuadLinkSDI);
    reader.readFlag(BMDDeckLinkSupportsInternalKeying, details.supportsInternalKeying);
    reader.readFlag(BMDDeckLinkSupportsExternalKeying, details.supportsExternalKeying);
    reader.readFlag(kSupportsHDMITimecode, details.supportsHDMITimecode);
}

}  // namespace

// The SDI and Ethernet bits together give "SDI, Ethernet". Bits without an entry in the table are
// passed over, and 0 gives an empty text.
std::string deckLinkConnectionNames(int64_t connections) {
    // The order of the entries is the order of the names in the result.
    static constexpr std::array<std::pair<int64_t, const char*>, 7> kNames{{
        {bmdVideoConnectionSDI, "SDI"},
        {bmdVideoConnectionHDMI, "HDMI"},
        {bmdVideoConnectionOpticalSDI, "Optical SDI"},
        {bmdVideoConnectionComponent, "Component"},
        {bmdVideoConnectionComposite, "Composite"},
        {bmdVideoConnectionSVideo, "S-Video"},
        {kVideoConnectionEthernet, "Ethernet"},
    }};
    std::string names;
    for (const auto& [bit, name] : kNames) {
        if ((connections & bit) == 0) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names;
}

std::optional<DeckLinkDeviceDetails> readDeckLinkDeviceDetails(int32_t iteratorIndex) {
    // Without this test a negative index would skip the loop below and leave device empty when its
    // names are asked for.
    if (iteratorIndex < 0) return std::nullopt;
    const DeckLinkRef<IDeckLinkIterator> iterator = createDeckLinkIterator();
    if (!iterator) return std::nullopt;
    DeckLinkRef<IDeckLink> device;
    // The iterator is walked from its start, so index 2 takes three calls of Next. Every device
    // counts, with or without an output, which matches the iteratorIndex that
    // listDeckLinkOutputDevices gives.
    for (int32_t index = 0; index <= iteratorIndex; ++index)
        if (iterator->Next(device.put()) != S_OK || !device) return std::nullopt;

    DeckLinkDeviceDetails details;
    const char* text = nullptr;
    details.displayName = takeDeckLinkString(device->GetDisplayName(&text), text).value_or("");
    // takeDeckLinkString has already freed the first text. If GetModelName failed without setting
    // the pointer, the old address would be freed a second time.
    text = nullptr;
    details.modelName = takeDeckLinkString(device->GetModelName(&text), text).value_or("");
    readAttributes(device.get(), details);
    if (const auto version = readDeckLinkApiVersion()) details.apiVersion = version->text;
    return details;
}

}  // namespace orvelo::devices::decklink
