#pragma once

// The simulated cards as a small JSON file describes them: each card's identity, its
// abilities (HD only or 4K, 2SI muxes, SDI outputs), the reference on its input, the
// driver's settings, and the faults it shows. Every key has a default, so `{"cards":
// [{}]}` is one 4K card. The keys of a card:
//   name, description, serial (up to 8 characters, "" = none), deviceId,
//   raster ("HD" or "4K"), 2SI, sdiInputs, sdiOutputs, hdmiInputs, hdmiOutputs,
//   analogInputs, analogOutputs, embeddedAudioInputChannels, embeddedAudioOutputChannels,
//   frameStores, audioSystems, crosspointTable, twelveGRouting, twelveGSdi,
//   bidirectionalSdi, multiFormat, multiFormatOn, reference (a format name, "1080i50"),
//   taskMode ("disabled", "standard", "oem"), driverVersion ("17.1.0.3"),
//   firmwareDate ("2025-06-02"), firmwareRevision, driverConnectionType,
//   virtualRegisters and registers ({"10396": 3}), and faults: unplugged, openRefused,
//   failingTransfers (a count or "all"), leasedTo ({"owner": "ZKSC", "pid": 1234}),
//   unroutable ([["SDIOut1Input", "425Mux1AYUV"]]), wrongPayloadIdentifier ([3]).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/aja/AjaCard.h"

namespace orvelo::devices::aja {

struct SimulatedCardFaults {
    // The card is gone: it is not found and every call on an open card fails.
    bool unplugged = false;
    // The card is found but does not open, as when another program holds it exclusively.
    bool openRefused = false;
    // Transfers that fail from the first one on; kEveryTransfer fails them all.
    uint32_t failingTransfers = 0;
    // The stream is already held by this owner when the card is first opened.
    std::optional<AjaStreamOwner> leasedTo;
    // Crosspoint connections the card cannot make.
    std::vector<std::pair<AjaInputCrosspoint, AjaOutputCrosspoint>> unroutable;
    // SDI connectors (1-4) that send a payload identifier other than the signal's.
    std::vector<int> wrongPayloadIdentifier;
};
inline constexpr uint32_t kEveryTransfer = 0xFFFFFFFFu;

struct SimulatedCardConfig {
    std::string name = "Simulated AJA card";
    std::string description = "ORVELO simulated AJA card";
    // Up to eight characters; empty = the card reports no serial.
    std::string serial = "SIM00001";
    uint32_t deviceId = 0x5E4A0001;
    AjaCardFeatures features = defaultFeatures();
    // The signal on the reference input; Unknown = none.
    AjaVideoFormat reference = AjaVideoFormat::Unknown;
    AjaTaskMode taskMode = AjaTaskMode::Standard;
    bool multiFormatOn = false;
    AjaDriverVersion driverVersion{17, 1, 0, 3};
    AjaFirmware firmware{2025, 6, 2, 12};
    std::string driverConnectionType = "DEXT";
    // Settings of the vendor's control application, and the card's own registers.
    std::map<uint32_t, uint32_t> virtualRegisters;
    std::map<uint32_t, uint32_t> registers;
    SimulatedCardFaults faults;

    static AjaCardFeatures defaultFeatures();
};

struct SimulatedCardsConfig {
    std::vector<SimulatedCardConfig> cards;
};

// A configuration, or the reason there is none: where in the file and what to change.
struct SimulatedCardsConfigResult {
    std::optional<SimulatedCardsConfig> config;
    std::string error;
};

SimulatedCardsConfigResult parseSimulatedCardsConfig(std::string_view json);
SimulatedCardsConfigResult loadSimulatedCardsConfig(const std::string& path);

}  // namespace orvelo::devices::aja
