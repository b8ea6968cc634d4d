/*
 * Answers a mode's name and frame rate from its configuration, and hands out the configured modes
 * in order, each as a new object.
 */
#include "devices/decklink/simulated/SimulatedDisplayModes.h"

#include <cstring>

namespace orvelo::devices::decklink::simulated {

// The text is a fresh copy that the caller must free.
HRESULT SimulatedDisplayMode::GetName(const char** name) {
    if (name == nullptr) return E_POINTER;
    *name = strdup(mode_.name.c_str());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT SimulatedDisplayMode::GetFrameRate(BMDTimeValue* frameDuration, BMDTimeScale* timeScale) {
    if (frameDuration == nullptr || timeScale == nullptr) return E_POINTER;
    *frameDuration = mode_.frameDuration;
    *timeScale = mode_.timeScale;
    return S_OK;
}

HRESULT SimulatedDisplayModeIterator::Next(IDeckLinkDisplayMode** mode) {
    if (mode == nullptr) return E_POINTER;
    *mode = nullptr;
    // After the last mode the out pointer is already null.
    if (next_ >= modes_.size()) return S_FALSE;
    *mode = new SimulatedDisplayMode(modes_[next_++]);
    return S_OK;
}

}  // namespace orvelo::devices::decklink::simulated
