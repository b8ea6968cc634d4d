/*
 * Keeps one feeding output for each input crosspoint and works out which connections the card's
 * abilities allow. Both exists overloads decide whether the card has a crosspoint at all;
 * canConnect adds the pairs that have no path, and connect can skip that second test. signalAt
 * therefore tests the stored connection again on reading, so an unvalidated one is remembered but
 * may read as black.
 */
#include "devices/aja/SimulatedRouter.h"

#include <algorithm>

namespace orvelo::devices::aja {

namespace {

// Relies on the order of the enum: every value from Mux425_1AInput up counts as a mux input.
bool isMuxInput(AjaInputCrosspoint input) { return input >= AjaInputCrosspoint::Mux425_1AInput; }
bool isSdiSecondStream(AjaInputCrosspoint input) { return !isMuxInput(input) && int(input) % 2 == 1; }

// SDI inputs lie in pairs, so values 2 and 3 both give connector 2. Only meaningful for inputs
// below the muxes.
int sdiConnectorOf(AjaInputCrosspoint input) { return int(input) / 2 + 1; }

// 0 marks an output that belongs to no frame store; exists() then applies no frame store limit to
// it.
int frameStoreOf(AjaOutputCrosspoint output) {
    switch (output) {
    case AjaOutputCrosspoint::FrameBuffer1Yuv:
    case AjaOutputCrosspoint::FrameBuffer1Ds2Yuv: return 1;
    case AjaOutputCrosspoint::FrameBuffer2Yuv:
    case AjaOutputCrosspoint::FrameBuffer2Ds2Yuv: return 2;
    case AjaOutputCrosspoint::FrameBuffer3Yuv: return 3;
    case AjaOutputCrosspoint::FrameBuffer4Yuv: return 4;
    default: return 0;
    }
}

}  // namespace

SimulatedRouter::SimulatedRouter(const AjaCardFeatures& features,
                                 const std::vector<std::pair<AjaInputCrosspoint, AjaOutputCrosspoint>>& unroutable)
    : features_(features), unroutable_(unroutable) {
    connections_.fill(AjaOutputCrosspoint::Black);
}

bool SimulatedRouter::exists(AjaInputCrosspoint input) const {
    // The range test also guards the array: connect, disconnect and connectedOutput index
    // connections_ only after exists() has agreed.
    if (int(input) < 0 || int(input) >= kAjaInputCrosspointCount) return false;
    if (isMuxInput(input)) return features_.mux425;
    // Second streams (3G Level B) come with the 2SI hardware.
    if (isSdiSecondStream(input) && !features_.mux425) return false;
    return uint32_t(sdiConnectorOf(input)) <= features_.sdiOutputs;
}

bool SimulatedRouter::exists(AjaOutputCrosspoint output) const {
    if (int(output) < 0 || int(output) >= kAjaOutputCrosspointCount) return false;
    if (isMuxOutput(output)) return features_.mux425;
    const int store = frameStoreOf(output);
    return store == 0 || uint32_t(store) <= features_.frameStores;
}

bool SimulatedRouter::canConnect(AjaInputCrosspoint input, AjaOutputCrosspoint output) const {
    if (!exists(input) || !exists(output)) return false;
    // A mux is never fed by another mux.
    if (isMuxInput(input) && isMuxOutput(output)) return false;
    return std::find(unroutable_.begin(), unroutable_.end(), std::pair(input, output)) == unroutable_.end();
}

bool SimulatedRouter::connect(AjaInputCrosspoint input, AjaOutputCrosspoint output, bool validate) {
    if (!exists(input) || !exists(output)) return false;
    if (validate && !canConnect(input, output)) return false;
    // Replaces whatever fed this input before. Outputs are not reserved, so one output can feed
    // several inputs.
    connections_[size_t(input)] = output;
    return true;
}

void SimulatedRouter::disconnect(AjaInputCrosspoint input) {
    if (exists(input)) connections_[size_t(input)] = AjaOutputCrosspoint::Black;
}

AjaOutputCrosspoint SimulatedRouter::connectedOutput(AjaInputCrosspoint input) const {
    return exists(input) ? connections_[size_t(input)] : AjaOutputCrosspoint::Black;
}

AjaOutputCrosspoint SimulatedRouter::signalAt(AjaInputCrosspoint input) const {
    const AjaOutputCrosspoint output = connectedOutput(input);
    return canConnect(input, output) ? output : AjaOutputCrosspoint::Black;
}

}  // namespace orvelo::devices::aja
