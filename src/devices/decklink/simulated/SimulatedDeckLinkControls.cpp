/*
 * Answers keyer and configuration calls without hardware, and writes each keyer call and each
 * SetInt to the shared recorder under the device's index. The keyer accepts everything and keeps
 * no state of its own. The configuration lets accept judge a value against the device's
 * attributes, records the outcome and stores only what was accepted, so GetInt gives back the last
 * value SetInt took.
 */
#include "devices/decklink/simulated/SimulatedDeckLinkControls.h"

#include <cstdio>

#include "devices/decklink/simulated/SimulatedRecorder.h"

namespace orvelo::devices::decklink::simulated {

namespace {

void record(int32_t device, const std::string& event) { SimulatedRecorder::shared().addEvent(device, event); }

// The value is printed as unsigned, so -1 becomes 0xffffffffffffffff; those 18 characters and the
// terminator are the longest result and fit the buffer.
std::string hexOf(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

HRESULT SimulatedDeckLinkKeyer::Enable(bool isExternal) {
    record(device_, std::string("Keyer Enable ") + (isExternal ? "external" : "internal"));
    return S_OK;
}

HRESULT SimulatedDeckLinkKeyer::SetLevel(uint8_t level) {
    record(device_, "Keyer SetLevel " + std::to_string(level));
    return S_OK;
}

HRESULT SimulatedDeckLinkKeyer::RampUp(uint32_t numberOfFrames) {
    record(device_, "Keyer RampUp " + std::to_string(numberOfFrames));
    return S_OK;
}

HRESULT SimulatedDeckLinkKeyer::RampDown(uint32_t numberOfFrames) {
    record(device_, "Keyer RampDown " + std::to_string(numberOfFrames));
    return S_OK;
}

HRESULT SimulatedDeckLinkKeyer::Disable() {
    record(device_, "Keyer Disable");
    return S_OK;
}

HRESULT SimulatedDeckLinkConfiguration::accept(BMDDeckLinkConfigurationID id, int64_t value) const {
    const auto flag = [&](BMDDeckLinkAttributeID attribute) {
        const auto found = attributes_.flags.find(attribute);
        return found != attributes_.flags.end() && found->second;
    };
    switch (id) {
    case bmdDeckLinkConfigSDIOutputLinkConfiguration:
        if (value == bmdLinkConfigurationSingleLink) return S_OK;
        if (value == bmdLinkConfigurationQuadLink) return flag(BMDDeckLinkSupportsQuadLinkSDI) ? S_OK : E_INVALIDARG;
        return E_INVALIDARG;
    case bmdDeckLinkConfigVideoOutputConnection: {
        const auto connections = attributes_.ints.find(BMDDeckLinkVideoOutputConnections);
        if (value <= 0) return E_INVALIDARG;
        // Refuses a value with a bit outside the listed connectors: with 0x3 listed, 0x2 passes
        // and 0x4 does not. A device that lists none takes any positive value.
        if (connections != attributes_.ints.end() && (value & ~connections->second) != 0) return E_INVALIDARG;
        return S_OK;
    }
    default: return E_NOTIMPL;
    }
}

HRESULT SimulatedDeckLinkConfiguration::SetInt(BMDDeckLinkConfigurationID id, int64_t value) {
    const HRESULT result = accept(id, value);
    char code[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), '\0'};
    // Recorded before the early return, so that refused settings show up as well.
    record(device_, std::string("SetInt '") + code + "' " + hexOf(value) + (result == S_OK ? "" : " refused"));
    if (result != S_OK) return result;
    // The lock covers just the map; accept reads only the const attributes and can run outside it.
    std::lock_guard lock(mutex_);
    values_[id] = value;
    return S_OK;
}

HRESULT SimulatedDeckLinkConfiguration::GetInt(BMDDeckLinkConfigurationID id, int64_t* value) {
    if (value == nullptr) return E_POINTER;
    std::lock_guard lock(mutex_);
    const auto found = values_.find(id);
    // There are no default values: an identifier that was never set successfully is answered as
    // not implemented.
    if (found == values_.end()) return E_NOTIMPL;
    *value = found->second;
    return S_OK;
}

}  // namespace orvelo::devices::decklink::simulated
