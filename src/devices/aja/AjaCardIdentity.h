#pragma once

// What a card is and what it can do, read once from the card: its connector counts and
// the abilities the output paths depend on.

#include <cstdint>
#include <string>

namespace orvelo::devices::aja {

struct AjaCardFeatures {
    uint32_t sdiInputs = 0;
    uint32_t sdiOutputs = 0;
    uint32_t hdmiInputs = 0;
    uint32_t hdmiOutputs = 0;
    uint32_t analogInputs = 0;
    uint32_t analogOutputs = 0;
    uint32_t embeddedAudioInputChannels = 0;
    uint32_t embeddedAudioOutputChannels = 0;
    uint32_t frameStores = 0;
    uint32_t audioSystems = 0;
    // The card answers routing questions from a table of legal crosspoint connections.
    bool crosspointTable = false;
    // 4K goes through the router as one 12G stream (no 425 muxes needed).
    bool twelveGRouting = false;
    // SDI 3 can carry a 6G or 12G link.
    bool twelveGSdi = false;
    // Two-sample-interleave muxes, for 2SI over several 3G links.
    bool mux425 = false;
    // SDI connectors switch between transmit and receive.
    bool bidirectionalSdi = false;
    bool multiFormat = false;
    // Rasters above HD (UHD and 4K).
    bool fourK = false;
};

struct AjaDriverVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t point = 0;
    uint32_t build = 0;
};

struct AjaFirmware {
    uint32_t year = 0;
    uint32_t month = 0;
    uint32_t day = 0;
    uint32_t revision = 0;
};

}  // namespace orvelo::devices::aja
