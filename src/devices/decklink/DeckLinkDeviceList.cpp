/*
 * Walks the DeckLink iterator once and describes each device that has an output interface. The
 * index kept with an entry is its position among all devices, so readDeckLinkDeviceDetails can
 * reach the same device with it while the iterator's order stays the same.
 */
#include "devices/decklink/DeckLinkDeviceList.h"

#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::devices::decklink {

namespace {

// Takes null attributes as well, so describe() can pass on the result of a failed interface query
// unchecked.
int64_t attributeOr(IDeckLinkAttributes* attributes, BMDDeckLinkAttributeID id, int64_t fallback) {
    int64_t value = 0;
    return attributes != nullptr && attributes->GetInt(id, &value) == S_OK ? value : fallback;
}

DeckLinkOutputDevice describe(IDeckLink* device, int32_t iteratorIndex) {
    DeckLinkOutputDevice entry;
    entry.iteratorIndex = iteratorIndex;
    const char* model = nullptr;
    const std::optional<std::string> modelName = takeDeckLinkString(device->GetModelName(&model), model);
    entry.name = modelName && !modelName->empty() ? *modelName : "DeckLink device";

    const auto attributes = queryDeckLinkInterface<IDeckLinkAttributes>(device, IID_IDeckLinkAttributes);
    entry.persistentId = attributeOr(attributes.get(), BMDDeckLinkPersistentID, -1);
    const int64_t subDeviceIndex = attributeOr(attributes.get(), BMDDeckLinkSubDeviceIndex, -1);
    // The fallback of 1 leaves the name without a number when the device does not tell how many
    // sub-devices it has.
    const int64_t subDevices = attributeOr(attributes.get(), BMDDeckLinkNumberOfSubDevices, 1);
    // The driver counts sub-devices from 0 and the name from 1: index 1 of 4 adds " #2".
    if (subDevices >= 2 && subDeviceIndex >= 0) entry.name += " #" + std::to_string(subDeviceIndex + 1);
    return entry;
}

}  // namespace

std::vector<DeckLinkOutputDevice> listDeckLinkOutputDevices() {
    std::vector<DeckLinkOutputDevice> devices;
    const DeckLinkRef<IDeckLinkIterator> iterator = createDeckLinkIterator();
    if (!iterator) return devices;
    DeckLinkRef<IDeckLink> device;
    for (int32_t index = 0; iterator->Next(device.put()) == S_OK && device; ++index) {
        // A device without an output (a capture-only card) keeps its place in the count.
        if (!queryDeckLinkInterface<IDeckLinkOutput>(device.get(), IID_IDeckLinkOutput)) continue;
        devices.push_back(describe(device.get(), index));
    }
    return devices;
}

}  // namespace orvelo::devices::decklink
