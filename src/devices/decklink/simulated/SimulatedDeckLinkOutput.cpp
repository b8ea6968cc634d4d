#include "devices/decklink/simulated/SimulatedDeckLinkOutput.h"

#include "devices/decklink/simulated/SimulatedDisplayModes.h"

namespace orvelo::devices::decklink::simulated {

HRESULT SimulatedDeckLinkOutput::DoesSupportVideoMode(BMDDisplayMode displayMode, BMDPixelFormat, BMDVideoOutputFlags,
                                                      BMDDisplayModeSupport* result,
                                                      IDeckLinkDisplayMode** resultDisplayMode) {
    if (result == nullptr) return E_POINTER;
    if (resultDisplayMode != nullptr) *resultDisplayMode = nullptr;
    *result = bmdDisplayModeNotSupported;
    for (const SimulatedDisplayModeConfig& mode : modes_) {
        if (mode.code != displayMode) continue;
        *result = bmdDisplayModeSupported;
        if (resultDisplayMode != nullptr) *resultDisplayMode = new SimulatedDisplayMode(mode);
        break;
    }
    return S_OK;
}

HRESULT SimulatedDeckLinkOutput::GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) {
    if (iterator == nullptr) return E_POINTER;
    *iterator = new SimulatedDisplayModeIterator(modes_);
    return S_OK;
}

}  // namespace orvelo::devices::decklink::simulated
