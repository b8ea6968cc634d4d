/*
 * Translates crosspoints to names and back through two tables indexed by enumerator value, and
 * computes an SDI output's input crosspoint from its connector number.
 */
#include "devices/aja/AjaCrosspoint.h"

#include <array>

namespace orvelo::devices::aja {

namespace {

// The order must follow the enumerators, and the table must be full: a missing name would leave a
// null pointer for the lookup by name to compare with.
constexpr std::array<const char*, kAjaInputCrosspointCount> kInputNames = {
    "SDIOut1Input", "SDIOut1InputDS2", "SDIOut2Input",  "SDIOut2InputDS2", "SDIOut3Input",  "SDIOut3InputDS2",
    "SDIOut4Input", "SDIOut4InputDS2", "425Mux1AInput", "425Mux1BInput",   "425Mux2AInput", "425Mux2BInput"};

constexpr std::array<const char*, kAjaOutputCrosspointCount> kOutputNames = {
    "Black",           "FrameBuffer1YUV", "FrameBuffer1_DS2YUV", "FrameBuffer2YUV", "FrameBuffer2_DS2YUV",
    "FrameBuffer3YUV", "FrameBuffer4YUV", "425Mux1AYUV",         "425Mux1BYUV",     "425Mux2AYUV",
    "425Mux2BYUV"};

}  // namespace

std::string inputCrosspointName(AjaInputCrosspoint input) {
    const int at = int(input);
    return at >= 0 && at < kAjaInputCrosspointCount ? kInputNames[size_t(at)] : "?";
}

std::string outputCrosspointName(AjaOutputCrosspoint output) {
    const int at = int(output);
    return at >= 0 && at < kAjaOutputCrosspointCount ? kOutputNames[size_t(at)] : "?";
}

// The match is exact, case included; the "?" given for an unknown value does not convert back.
std::optional<AjaInputCrosspoint> inputCrosspointFromName(const std::string& name) {
    for (size_t at = 0; at < kInputNames.size(); ++at) {
        if (name == kInputNames[at]) return AjaInputCrosspoint(at);
    }
    return std::nullopt;
}

std::optional<AjaOutputCrosspoint> outputCrosspointFromName(const std::string& name) {
    for (size_t at = 0; at < kOutputNames.size(); ++at) {
        if (name == kOutputNames[at]) return AjaOutputCrosspoint(at);
    }
    return std::nullopt;
}

// Each connector has two neighbouring inputs, the plain one and then DS2. Connector 3 with ds2
// gives (3 - 1) * 2 + 1 = 5 past SdiOut1Input, which is SDIOut3InputDS2. The connector must be 1
// to 4.
AjaInputCrosspoint sdiOutputInput(int connector, bool ds2) {
    return AjaInputCrosspoint(int(AjaInputCrosspoint::SdiOut1Input) + (connector - 1) * 2 + (ds2 ? 1 : 0));
}

}  // namespace orvelo::devices::aja
