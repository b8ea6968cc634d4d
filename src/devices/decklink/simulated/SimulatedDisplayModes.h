/*
 * Presents a device's configured display modes through the vendor's interfaces. The iterator owns
 * its mode list and builds one mode object per successful Next; that object has its own copy of
 * the configuration, so it stays valid after the iterator is released. Both types take reference
 * counting and QueryInterface from SimulatedObject and only name their own interface.
 */
#pragma once

// A simulated device's display modes and the iterator over them.

#include <DeckLinkAPI.h>

#include <vector>

#include "devices/decklink/simulated/SimulatedDeckLinkConfig.h"
#include "devices/decklink/simulated/SimulatedObject.h"

namespace orvelo::devices::decklink::simulated {

class SimulatedDisplayMode final : public SimulatedObject<IDeckLinkDisplayMode> {
public:
    explicit SimulatedDisplayMode(SimulatedDisplayModeConfig mode) : mode_(std::move(mode)) {}

    HRESULT GetName(const char** name) override;
    BMDDisplayMode GetDisplayMode() override { return mode_.code; }
    long GetWidth() override { return mode_.width; }
    long GetHeight() override { return mode_.height; }
    HRESULT GetFrameRate(BMDTimeValue* frameDuration, BMDTimeScale* timeScale) override;
    // Every mode is reported as progressive, whatever its code.
    BMDFieldDominance GetFieldDominance() override { return bmdProgressiveFrame; }
    BMDDisplayModeFlags GetFlags() override { return 0; }

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkDisplayMode; }

private:
    const SimulatedDisplayModeConfig mode_;
};

class SimulatedDisplayModeIterator final : public SimulatedObject<IDeckLinkDisplayModeIterator> {
public:
    explicit SimulatedDisplayModeIterator(std::vector<SimulatedDisplayModeConfig> modes) : modes_(std::move(modes)) {}

    HRESULT Next(IDeckLinkDisplayMode** mode) override;

protected:
    REFIID ownInterface() const override { return IID_IDeckLinkDisplayModeIterator; }

private:
    const std::vector<SimulatedDisplayModeConfig> modes_;
    // Moves forward only, so a second pass needs a new iterator.
    size_t next_ = 0;
};

}  // namespace orvelo::devices::decklink::simulated
