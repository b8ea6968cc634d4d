#pragma once

// The keyer and the configuration of a simulated device; what they are told goes to the
// test hook's event lines.

#include <DeckLinkAPI.h>

#include <map>
#include <mutex>

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedObject.h"

namespace orvelo::devices::decklink::simulated {

class SimulatedDeckLinkKeyer final : public SimulatedObject<IDeckLinkKeyer> {
public:
    explicit SimulatedDeckLinkKeyer(int32_t device) : device_(device) {}

    HRESULT Enable(bool isExternal) override;
    HRESULT SetLevel(uint8_t level) override;
    HRESULT RampUp(uint32_t numberOfFrames) override;
    HRESULT RampDown(uint32_t numberOfFrames) override;
    HRESULT Disable() override;

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkKeyer; }

private:
    const int32_t device_;
};

// Link configuration ('solc') and output connector ('vocn'): quad link only where the
// device supports quad-link SDI ('sqls'), connectors only among those it lists ('vocn').
class SimulatedDeckLinkConfiguration final : public SimulatedObject<IDeckLinkConfiguration> {
public:
    SimulatedDeckLinkConfiguration(int32_t device, const SimulatedDeviceConfig& config)
        : device_(device), attributes_(config.attributes) {}

    HRESULT SetFlag(BMDDeckLinkConfigurationID, bool) override { return E_NOTIMPL; }
    HRESULT GetFlag(BMDDeckLinkConfigurationID, bool*) override { return E_NOTIMPL; }
    HRESULT SetInt(BMDDeckLinkConfigurationID id, int64_t value) override;
    HRESULT GetInt(BMDDeckLinkConfigurationID id, int64_t* value) override;
    HRESULT SetFloat(BMDDeckLinkConfigurationID, double) override { return E_NOTIMPL; }
    HRESULT GetFloat(BMDDeckLinkConfigurationID, double*) override { return E_NOTIMPL; }
    HRESULT SetString(BMDDeckLinkConfigurationID, const char*) override { return E_NOTIMPL; }
    HRESULT GetString(BMDDeckLinkConfigurationID, const char**) override { return E_NOTIMPL; }
    HRESULT WriteConfigurationToPreferences() override { return S_OK; }

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkConfiguration; }

private:
    HRESULT accept(BMDDeckLinkConfigurationID id, int64_t value) const;

    const int32_t device_;
    const SimulatedProperties attributes_;
    std::mutex mutex_;
    std::map<uint32_t, int64_t> values_;
};

}  // namespace orvelo::devices::decklink::simulated
