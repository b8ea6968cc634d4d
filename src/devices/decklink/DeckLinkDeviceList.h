#pragma once

// The DeckLink devices that can output video, as the output list shows them.

#include <cstdint>
#include <string>
#include <vector>

namespace orvelo::devices::decklink {

struct DeckLinkOutputDevice {
    // The position in the DeckLink iterator, counting every device, also those without output.
    int32_t iteratorIndex = 0;
    // The model name ("DeckLink device" when it has none), with " #n" for sub-device n
    // (from 1) of a device that has several.
    std::string name;
    // The persistent ID; -1 when the device does not tell it.
    int64_t persistentId = -1;
};

// Iterates the loaded API's devices afresh and keeps those with an output; empty without the API.
std::vector<DeckLinkOutputDevice> listDeckLinkOutputDevices();

}  // namespace orvelo::devices::decklink
