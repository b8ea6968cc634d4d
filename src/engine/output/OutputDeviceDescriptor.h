#pragma once

// One video output as the enumeration lists it.

#include <cstdint>
#include <string>

namespace orvelo::engine {

struct OutputDeviceDescriptor {
    // The sink kind that drives it: kSinkKindAJA, kSinkKindDeckLink or kSinkKindExternalDisplay.
    int32_t kind = 0;
    // AJA: the scanner index; DeckLink: the position in the DeckLink iterator, counting
    // devices without output; display: the position among the listed displays.
    int32_t vendorIndex = 0;
    // What the user interface shows.
    std::string name;
    // A display's stable screen number; 0 for other kinds.
    uint32_t displayID = 0;
    // The only thing the settings keep of the chosen output.
    std::string stableID;

    bool operator==(const OutputDeviceDescriptor&) const = default;
};

}  // namespace orvelo::engine
