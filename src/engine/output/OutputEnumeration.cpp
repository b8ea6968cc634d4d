/*
 * Collects the outputs in three passes over one vector, so the order of the passes fixes the order
 * of the list. Each pass turns the entries of its own source into descriptors and gets their
 * identifiers from the OutputStableId functions. What vendorIndex counts differs from pass to
 * pass, so it identifies an output only together with its kind.
 */
#include "engine/output/OutputEnumeration.h"

#include "devices/decklink/DeckLinkDeviceList.h"
#include "engine/output/IVideoOutputSink.h"
#include "engine/output/OutputStableId.h"
#include "engine/output/aja/AJADeviceManager.h"
#include "engine/output/display/OutputScreens.h"

namespace orvelo::engine {

namespace {

void appendAjaCards(std::vector<OutputDeviceDescriptor>& devices) {
    for (const AJADeviceInfoC& card : AJADeviceManager().getConnectedDevices()) {
        // The substitute name also goes into the stable identifier, as in "aja:AJA device:0", so
        // changing its wording would change the identifiers of unnamed cards.
        const std::string name = card.name[0] == '\0' ? "AJA device" : card.name;
        devices.push_back({.kind = kSinkKindAJA,
                           .vendorIndex = int32_t(card.indexNumber),
                           .name = name,
                           .stableID = ajaStableId(name, card.indexNumber)});
    }
}

void appendDeckLinkDevices(std::vector<OutputDeviceDescriptor>& devices) {
    // The iterator's index is kept rather than the position in this list; the two differ once a
    // device without output comes before one that has it.
    for (const devices::decklink::DeckLinkOutputDevice& device : devices::decklink::listDeckLinkOutputDevices())
        devices.push_back({.kind = kSinkKindDeckLink,
                           .vendorIndex = device.iteratorIndex,
                           .name = device.name,
                           .stableID = deckLinkStableId(device.persistentId)});
}

// The first screen is the operator's own; screens without a number cannot be named.
void appendDisplays(std::vector<OutputDeviceDescriptor>& devices) {
    const std::vector<OutputScreen> screens = installedOutputScreens();
    int32_t displays = 0;
    // Starting at 1 also yields no entries when there is one screen or none.
    for (size_t position = 1; position < screens.size(); ++position) {
        const OutputScreen& screen = screens[position];
        // Skipped screens do not use up an index: if the screens after the first are numbered 5, 0
        // and 9, then 5 gets vendorIndex 0 and 9 gets 1.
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
    appendDeckLinkDevices(devices);
    appendDisplays(devices);
    return devices;
}

}  // namespace orvelo::engine
