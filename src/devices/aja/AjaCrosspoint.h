#pragma once

// The crosspoints of the card's signal router that the output paths use: an input
// crosspoint (a connector's or mux's input) is fed by one output crosspoint (a frame
// store's or mux's output, or black).

#include <cstdint>
#include <optional>
#include <string>

namespace orvelo::devices::aja {

enum class AjaInputCrosspoint : int32_t {
    SdiOut1Input,
    SdiOut1InputDs2,
    SdiOut2Input,
    SdiOut2InputDs2,
    SdiOut3Input,
    SdiOut3InputDs2,
    SdiOut4Input,
    SdiOut4InputDs2,
    Mux425_1AInput,
    Mux425_1BInput,
    Mux425_2AInput,
    Mux425_2BInput,
};
inline constexpr int kAjaInputCrosspointCount = 12;

enum class AjaOutputCrosspoint : int32_t {
    Black,
    FrameBuffer1Yuv,
    FrameBuffer1Ds2Yuv,
    FrameBuffer2Yuv,
    FrameBuffer2Ds2Yuv,
    FrameBuffer3Yuv,
    FrameBuffer4Yuv,
    Mux425_1AYuv,
    Mux425_1BYuv,
    Mux425_2AYuv,
    Mux425_2BYuv,
};
inline constexpr int kAjaOutputCrosspointCount = 11;

// The 425 muxes' outputs, which follow the frame stores' in the enumeration.
inline bool isMuxOutput(AjaOutputCrosspoint output) { return output >= AjaOutputCrosspoint::Mux425_1AYuv; }

// Names as the card's tools print them ("SDIOut3Input", "425Mux1AYUV").
std::string inputCrosspointName(AjaInputCrosspoint input);
std::string outputCrosspointName(AjaOutputCrosspoint output);
std::optional<AjaInputCrosspoint> inputCrosspointFromName(const std::string& name);
std::optional<AjaOutputCrosspoint> outputCrosspointFromName(const std::string& name);

// The input crosspoint of SDI output `connector` (1-4), its second stream when ds2.
AjaInputCrosspoint sdiOutputInput(int connector, bool ds2);

}  // namespace orvelo::devices::aja
