#include "engine/output/OutputEnumeration.h"

#include "devices/decklink/DeckLinkApiLoader.h"
#include "engine/IVideoOutputSink.h"
#include "engine/output/AJADeviceManager.h"
#include "engine/output/OutputScreens.h"
#include "engine/output/OutputStableId.h"

namespace orvelo::engine {

namespace {

void appendAjaCards(std::vector<OutputDeviceDescriptor>& devices) {
    for (const AJADeviceInfo& card : AJADeviceManager().getConnectedDevices()) {
        const std::string name = card.name.empty() ? "AJA device" : card.name;
        devices.push_back({.kind = kSinkKindAJA,
                           .vendorIndex = int32_t(card.index),
                           .name = name,
                           .stableID = ajaStableId(name, card.index)});
    }
}

// The first screen is the operator's own; screens without a number cannot be named.
void appendDisplays(std::vector<OutputDeviceDescriptor>& devices) {
    const std::vector<OutputScreen> screens = installedOutputScreens();
    int32_t displays = 0;
    for (size_t position = 1; position < screens.size(); ++position) {
        const OutputScreen& screen = screens[position];
        if (screen.number == 0) continue;
        devices.push_back({.kind = kSinkKindExternalDisplay,
                           .vendorIndex = displays++,
                           .name = screen.name.empty() ? "External Display" : screen.name,
                           .displayID = screen.number,
                           .stableID = displayStableId(screen.number)});
    }
}

}  // namespace

std::vector<OutputDeviceDescriptor> enumerateOutputDevices() {
    std::vector<OutputDeviceDescriptor> devices;
    appendAjaCards(devices);
    // Loading the DeckLink API tells the operator once when its driver is missing.
    devices::decklink::deckLinkApi();
    appendDisplays(devices);
    return devices;
}

}  // namespace orvelo::engine
