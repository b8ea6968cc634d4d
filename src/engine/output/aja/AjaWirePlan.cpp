/*
 * Describes each wire plan as data: its name, the connectors that transmit, the connectors that
 * are routed and the crosspoint routes between them. The sink asks for the routes to find out
 * whether the card can make a plan, and its settled check walks the transmit mask. The names and
 * masks come from one table indexed by the plan's number, the routes from a switch, so a new plan
 * needs an entry in both. The format tests at the end sort card format numbers into classes by
 * range.
 */
#include "engine/output/aja/AjaWirePlan.h"

#include <array>

namespace orvelo::engine {

namespace {

using devices::aja::AjaVideoFormat;
using In = devices::aja::AjaInputCrosspoint;
using Out = devices::aja::AjaOutputCrosspoint;

// In both masks bit 0 is SDI1, so 0x4 is SDI3 alone. A single cable transmits on 0x4 but has 0xF
// routed.
struct PlanFacts {
    const char* name;
    uint32_t transmitMask;
    uint32_t routedMask;
};

// The order must follow the numbers of AjaWirePlan, since factsOf uses the plan as the index.
constexpr std::array<PlanFacts, 8> kPlans = {{
    {"none", 0x0, 0x0},
    {"HD on SDI3", 0x4, 0x4},
    {"single cable 12G on SDI3", 0x4, 0xF},
    {"single cable 6G on SDI3", 0x4, 0xF},
    {"Square Division, SDI1-4", 0xF, 0xF},
    {"2SI quad-link 3G Level A, SDI1-4", 0xF, 0xF},
    {"2SI dual-link 3G Level B, SDI3+SDI4", 0xC, 0xC},
    {"2SI dual-link 3G Level B, SDI1+SDI2", 0x3, 0x3},
}};

// A number outside the table gives null, and the callers turn that into "?" or an empty mask.
const PlanFacts* factsOf(AjaWirePlan plan) {
    const auto index = size_t(plan);
    return index < kPlans.size() ? &kPlans[index] : nullptr;
}

// The frame stores' two halves into the 425 muxes, which every 2SI plan starts with.
const std::vector<AjaRoute> kMuxInputs = {
    {In::Mux425_1AInput, Out::FrameBuffer1Yuv},
    {In::Mux425_1BInput, Out::FrameBuffer1Ds2Yuv},
    {In::Mux425_2AInput, Out::FrameBuffer2Yuv},
    {In::Mux425_2BInput, Out::FrameBuffer2Ds2Yuv},
};

// Works on a copy, so the shared mux list stays as it is.
std::vector<AjaRoute> muxInputsThen(std::initializer_list<AjaRoute> sdiRoutes) {
    std::vector<AjaRoute> routes = kMuxInputs;
    routes.insert(routes.end(), sdiRoutes);
    return routes;
}

bool isIn(AjaVideoFormat format, int first, int last) { return int(format) >= first && int(format) <= last; }

}  // namespace

std::string wirePlanName(AjaWirePlan plan) {
    const PlanFacts* facts = factsOf(plan);
    return facts ? facts->name : "?";
}

uint32_t wirePlanTransmitMask(AjaWirePlan plan) {
    const PlanFacts* facts = factsOf(plan);
    return facts ? facts->transmitMask : 0;
}

uint32_t wirePlanRoutedMask(AjaWirePlan plan) {
    const PlanFacts* facts = factsOf(plan);
    return facts ? facts->routedMask : 0;
}

// Each route is an input followed by the output that feeds it. No plan, or an unknown one, gives
// an empty list.
std::vector<AjaRoute> wirePlanConnections(AjaWirePlan plan) {
    switch (plan) {
    case AjaWirePlan::HdOnSdi3: return {{In::SdiOut3Input, Out::FrameBuffer1Yuv}};
    case AjaWirePlan::SingleCable12G:
    case AjaWirePlan::SingleCable6G:
    case AjaWirePlan::QuadLink3GLevelA:
        // The single cables use the same four routes as the quad link; only the transmit mask
        // tells them apart, 0x4 against 0xF.
        return muxInputsThen({{In::SdiOut1Input, Out::Mux425_1AYuv},
                              {In::SdiOut2Input, Out::Mux425_1BYuv},
                              {In::SdiOut3Input, Out::Mux425_2AYuv},
                              {In::SdiOut4Input, Out::Mux425_2BYuv}});
    case AjaWirePlan::SquareDivision:
        // No muxes here: each frame store feeds the connector of its own number.
        return {{In::SdiOut1Input, Out::FrameBuffer1Yuv},
                {In::SdiOut2Input, Out::FrameBuffer2Yuv},
                {In::SdiOut3Input, Out::FrameBuffer3Yuv},
                {In::SdiOut4Input, Out::FrameBuffer4Yuv}};
    case AjaWirePlan::DualLink3GLevelBSdi34:
        // Each connector takes two mux outputs, the second on its DS2 input, so two connectors
        // carry all four.
        return muxInputsThen({{In::SdiOut3Input, Out::Mux425_1AYuv},
                              {In::SdiOut3InputDs2, Out::Mux425_1BYuv},
                              {In::SdiOut4Input, Out::Mux425_2AYuv},
                              {In::SdiOut4InputDs2, Out::Mux425_2BYuv}});
    case AjaWirePlan::DualLink3GLevelBSdi12:
        return muxInputsThen({{In::SdiOut1Input, Out::Mux425_1AYuv},
                              {In::SdiOut1InputDs2, Out::Mux425_1BYuv},
                              {In::SdiOut2Input, Out::Mux425_2AYuv},
                              {In::SdiOut2InputDs2, Out::Mux425_2BYuv}});
    case AjaWirePlan::None: break;
    }
    return {};
}

bool isMultiLink2siPlan(AjaWirePlan plan) {
    return plan == AjaWirePlan::QuadLink3GLevelA || plan == AjaWirePlan::DualLink3GLevelBSdi34 ||
           plan == AjaWirePlan::DualLink3GLevelBSdi12;
}

std::string transportName(uint32_t transport) {
    static constexpr std::array<const char*, 6> kNames = {"Auto", "Quad, 2 wires",   "Quad, 4 wires",
                                                          "2SI",  "Quarter, 1 wire", "12G/6G, 1 wire"};
    // Numbers from 6 up have no name.
    return transport < kNames.size() ? kNames[transport] : "unknown";
}

// Card format numbers: the square-division 4K formats, the 3840- and 4096-wide ones and
// the later square-division rates.
bool isFourKClassFormat(AjaVideoFormat format) {
    return isIn(format, 80, 109) || isIn(format, 200, 215) || isIn(format, 250, 271) || isIn(format, 300, 307);
}

// Each range lies inside one of isFourKClassFormat's, so no HD format counts as high rate here.
bool isHighRateFormat(AjaVideoFormat format) {
    return isIn(format, 100, 109) || isIn(format, 210, 212) || isIn(format, 262, 266);
}

// Shares no number with the 4K class: 110 begins right after that class's 109.
bool isTwoKWideHdFormat(AjaVideoFormat format) {
    return isIn(format, 13, 16) || isIn(format, 26, 27) || isIn(format, 110, 121);
}

}  // namespace orvelo::engine
