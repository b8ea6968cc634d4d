#pragma once

// The ways an AJA output leaves the card over its SDI cables (wire plans), the card's 4K
// transport setting that picks one, and the format classes both depend on.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/aja/AjaCrosspoint.h"
#include "devices/aja/AjaVideoFormat.h"

namespace orvelo::engine {

enum class AjaWirePlan : int32_t {
    None = 0,
    HdOnSdi3 = 1,
    SingleCable12G = 2,
    SingleCable6G = 3,
    SquareDivision = 4,
    QuadLink3GLevelA = 5,
    DualLink3GLevelBSdi34 = 6,
    DualLink3GLevelBSdi12 = 7,
};

using AjaRoute = std::pair<devices::aja::AjaInputCrosspoint, devices::aja::AjaOutputCrosspoint>;

// "?" for a value outside the plans.
std::string wirePlanName(AjaWirePlan plan);
// Connectors that must transmit (bit 0 = SDI 1 … bit 3 = SDI 4); 0 outside plans 1-7.
uint32_t wirePlanTransmitMask(AjaWirePlan plan);
// SDI outputs the plan feeds; 0 outside plans 1-7.
uint32_t wirePlanRoutedMask(AjaWirePlan plan);
// Routes in the order they are made (input fed by output); empty for plan 0 and outside.
std::vector<AjaRoute> wirePlanConnections(AjaWirePlan plan);
// Plans that split the picture two-sample-interleaved over several 3G links (5-7).
bool isMultiLink2siPlan(AjaWirePlan plan);

// The card's 4K transport setting as the vendor's control application keeps it.
inline constexpr uint32_t kTransportRegister = 10396;
inline constexpr uint32_t kTransportAuto = 0;
inline constexpr uint32_t kTransportQuadTwoWires = 1;
inline constexpr uint32_t kTransportQuadFourWires = 2;
inline constexpr uint32_t kTransport2si = 3;
inline constexpr uint32_t kTransportLast = 5;
// "unknown" for a value outside 0-5.
std::string transportName(uint32_t transport);

// Rasters above HD: UHD and 4K, square division or not.
bool isFourKClassFormat(devices::aja::AjaVideoFormat format);
// 4K-class formats of 47.95 Hz and above, which need 12G or quad-link Level A.
bool isHighRateFormat(devices::aja::AjaVideoFormat format);
// 2048-wide HD formats, whose SDI carries 8 audio channels instead of 16.
bool isTwoKWideHdFormat(devices::aja::AjaVideoFormat format);

}  // namespace orvelo::engine
