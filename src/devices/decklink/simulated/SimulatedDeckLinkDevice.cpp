/*
 * Hands out the configured devices one by one and, for each, the further interfaces it answers
 * for. The iterator passes a device its position in the list, and the device passes it on to its
 * output, configuration and keyer, so their records carry the same index. Each successful query
 * here makes a new object, so a value set through one configuration object is not seen through
 * another.
 */
#include "devices/decklink/simulated/SimulatedDeckLinkDevice.h"

#include <cstring>

#include "devices/decklink/simulated/SimulatedDeckLinkControls.h"
#include "devices/decklink/simulated/SimulatedDeckLinkOutput.h"

namespace orvelo::devices::decklink::simulated {

namespace {

// The caller gets its own heap copy, to be freed with free, so the text can outlive the device.
HRESULT handOver(const std::string& text, const char** out) {
    if (out == nullptr) return E_POINTER;
    *out = strdup(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT SimulatedDeckLink::GetModelName(const char** modelName) { return handOver(config_.modelName, modelName); }

HRESULT SimulatedDeckLink::GetDisplayName(const char** displayName) {
    return handOver(config_.displayName, displayName);
}

HRESULT SimulatedDeckLink::queryOther(REFIID iid, LPVOID* out) {
    // The cast comes before the store because a void pointer keeps no type, and the caller reads
    // it back as exactly this interface.
    if (sameInterface(iid, IID_IDeckLinkAttributes))
        *out = static_cast<IDeckLinkAttributes*>(new SimulatedDeckLinkAttributes(iid, config_.attributes));
    else if (sameInterface(iid, IID_IDeckLinkStatus))
        *out = static_cast<IDeckLinkStatus*>(new SimulatedDeckLinkStatus(iid, config_.status));
    else if (sameInterface(iid, IID_IDeckLinkOutput) && config_.output)
        *out = static_cast<IDeckLinkOutput*>(new SimulatedDeckLinkOutput(index_, config_));
    else if (sameInterface(iid, IID_IDeckLinkConfiguration) && config_.output)
        *out = static_cast<IDeckLinkConfiguration*>(new SimulatedDeckLinkConfiguration(index_, config_));
    else if (sameInterface(iid, IID_IDeckLinkKeyer) && config_.output && config_.keyer)
        *out = static_cast<IDeckLinkKeyer*>(new SimulatedDeckLinkKeyer(index_));
    // No branch writes on a mismatch, so this test needs *out to be null on entry.
    return *out != nullptr ? S_OK : E_NOINTERFACE;
}

HRESULT SimulatedDeckLinkIterator::Next(IDeckLink** device) {
    if (device == nullptr) return E_POINTER;
    *device = nullptr;
    if (next_ >= devices_.size()) return S_FALSE;
    *device = new SimulatedDeckLink(int32_t(next_), devices_[next_]);
    ++next_;
    return S_OK;
}

}  // namespace orvelo::devices::decklink::simulated
