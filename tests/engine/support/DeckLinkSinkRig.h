#pragma once

// A DeckLink sink on the simulated DeckLink library: the library is loaded in place of the
// vendor's, with the devices of a JSON text, and its test hook reads back what the device
// was told.

#include <cstdint>
#include <string>

#include "SimulatedDeckLinkHook.h"

namespace orvelo::engine::test {

// The 48 kHz sample frames of one frame at 25 fps.
inline constexpr uint32_t kSampleFrames25 = 1920;

// One device with the modes of 1080p, 2160p, 4320p and 720p the tests use; by default
// with both keyers, quad-link SDI, SDI and HDMI connectors and a locked reference.
struct DeckLinkDeviceJson {
    std::string attributes = R"({"peid": 1001, "keyi": true, "keye": true, "sqls": true, "vocn": 3})";
    std::string status = R"({"busy": 0, "refl": true})";
    // The JSON array of the device's display modes.
    std::string displayModes = R"([
        {"code": "Hp25", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 25000},
        {"code": "Hp29", "width": 1920, "height": 1080, "frameDuration": 1001, "timeScale": 30000},
        {"code": "Hp50", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 50000},
        {"code": "Hp59", "width": 1920, "height": 1080, "frameDuration": 1001, "timeScale": 60000},
        {"code": "4k25", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 25000},
        {"code": "4k50", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 50000},
        {"code": "8k25", "width": 7680, "height": 4320, "frameDuration": 1000, "timeScale": 25000},
        {"code": "hp50", "width": 1280, "height": 720, "frameDuration": 1000, "timeScale": 50000}])";
    // Further members, e.g. R"("faults": {"refuseAudio": true})".
    std::string extra;

    std::string text() const;
};

// Makes the library's devices those of `devicesJson` (a JSON array of devices) from now on.
void useDeckLinkDevices(const std::string& devicesJson);

// The hook of the simulated library that the DeckLink loader opens, installed as the
// library to load; frames are read for their frame band.
const SimulatedDeckLinkHook& simulatedDeckLink();

}  // namespace orvelo::engine::test
