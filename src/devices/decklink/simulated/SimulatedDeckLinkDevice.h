#pragma once

// A simulated DeckLink device, the iterator over the devices of the configuration file,
// and the API's information.

#include <DeckLinkAPI.h>

#include <memory>

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedObject.h"
#include "devices/decklink/simulated/SimulatedProperties.h"

namespace orvelo::devices::decklink::simulated {

// Answers for its attributes, its status and, when it can output, its output, its
// configuration and (when it has one) its keyer. `index` is its place in the file, under
// which the test hook records what it is told.
class SimulatedDeckLink final : public SimulatedObject<IDeckLink> {
public:
    SimulatedDeckLink(int32_t index, SimulatedDeviceConfig config) : index_(index), config_(std::move(config)) {}

    HRESULT GetModelName(const char** modelName) override;
    HRESULT GetDisplayName(const char** displayName) override;

protected:
    REFIID ownInterface() const override { return IID_IDeckLink; }
    HRESULT queryOther(REFIID iid, LPVOID* out) override;

private:
    const int32_t index_;
    const SimulatedDeviceConfig config_;
};

class SimulatedDeckLinkIterator final : public SimulatedObject<IDeckLinkIterator> {
public:
    explicit SimulatedDeckLinkIterator(std::vector<SimulatedDeviceConfig> devices) : devices_(std::move(devices)) {}

    HRESULT Next(IDeckLink** device) override;

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkIterator; }

private:
    const std::vector<SimulatedDeviceConfig> devices_;
    size_t next_ = 0;
};

using SimulatedDeckLinkAttributes = SimulatedPropertyObject<IDeckLinkAttributes, BMDDeckLinkAttributeID>;
using SimulatedApiInformation = SimulatedPropertyObject<IDeckLinkAPIInformation, BMDDeckLinkAPIInformationID>;

class SimulatedDeckLinkStatus final : public SimulatedPropertyObject<IDeckLinkStatus, BMDDeckLinkStatusID> {
public:
    using SimulatedPropertyObject::SimulatedPropertyObject;
    HRESULT GetBytes(BMDDeckLinkStatusID, void*, uint32_t*) override { return E_NOTIMPL; }
};

}  // namespace orvelo::devices::decklink::simulated
