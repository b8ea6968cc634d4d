#pragma once

// The simulated DeckLink devices as a JSON file describes them; ORVELO_SIMULATED_DECKLINK_DEVICES
// names the file (no variable, no devices). The file is read again by each factory call, so
// a test may change it between calls. Keys:
//   apiVersion: the driver's version text ("12.4.1"); its number is made from it. Without
//     it the API-information factory gives nothing.
//   devices: [ { modelName, displayName, output (true: it can output video),
//     attributes and status: {"<four-character code>": value}: true/false a flag, a number
//     an integer, a text a string, and a text in single quotes ("'pci '") a
//     four-character code as an integer,
//     displayModes: [ {code ("Hp50"), name, width, height, frameDuration, timeScale} ],
//     keyer (default: true when either keying attribute, "keyi" or "keye", is true),
//     faults: {refuseOutput, refuseAudio (true: that Enable call fails), failFrameCreationAt
//       (the n-th video frame the output creates, from 0, fails), stopCompletionsAfter (n
//       completions are reported, then none), lateEvery (every n-th frame shown is
//       reported displayed late)} } ]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/decklink/simulated/SimulatedProperties.h"

namespace orvelo::devices::decklink::simulated {

inline constexpr const char* kSimulatedDevicesVariable = "ORVELO_SIMULATED_DECKLINK_DEVICES";

struct SimulatedDisplayModeConfig {
    uint32_t code = 0;
    std::string name;
    long width = 0;
    long height = 0;
    int64_t frameDuration = 1;
    int64_t timeScale = 25;
};

// Faults a device shows on request; the defaults show none.
struct SimulatedFaults {
    bool refuseOutput = false;
    bool refuseAudio = false;
    int64_t failFrameCreationAt = -1;
    int64_t stopCompletionsAfter = -1;
    int64_t lateEvery = 0;
};

struct SimulatedDeviceConfig {
    std::string modelName;
    std::string displayName;
    bool output = true;
    SimulatedProperties attributes;
    SimulatedProperties status;
    std::vector<SimulatedDisplayModeConfig> displayModes;
    bool keyer = false;
    SimulatedFaults faults;
};

struct SimulatedDeckLinkConfig {
    std::optional<std::string> apiVersion;
    std::vector<SimulatedDeviceConfig> devices;
};

// The file the variable names; an unreadable or malformed file gives no devices and says
// why on standard error.
SimulatedDeckLinkConfig loadSimulatedDeckLinkConfig();

// "12.4.1" as the API numbers it: major, minor and patch in the top three bytes.
int64_t simulatedVersionNumber(const std::string& text);

// Four characters, most significant first; 0 for a text of another length.
uint32_t fourCharacterCode(const std::string& text);

}  // namespace orvelo::devices::decklink::simulated
