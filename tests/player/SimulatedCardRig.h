#pragma once

// A machine with simulated AJA cards for the tests that drive VideoPlayer against a card:
// the cards' JSON where the engine's output list reads it (ORVELO_SIMULATED_AJA_CARDS),
// each card itself for what it was given, their stable identifiers as the output list
// gives them, and when each frame-numbered picture first reached a card, on the engine's
// clock. One rig at a time; it takes the cards away again when it goes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Patience.h"
#include "devices/aja/SimulatedAjaDriver.h"

namespace orvelo::test {

class SimulatedCardRig {
public:
    // `cardsJson` is the inside of the file's "cards" list.
    explicit SimulatedCardRig(const std::string& cardsJson);
    ~SimulatedCardRig();
    SimulatedCardRig(const SimulatedCardRig&) = delete;
    SimulatedCardRig& operator=(const SimulatedCardRig&) = delete;

    devices::aja::SimulatedAjaCard& card(std::size_t index = 0) const { return *driver_->card(index); }
    // The stable identifier of the AJA output with this name; empty when it is not listed.
    static std::string stableId(const std::string& name);

    // Transfers of clip pictures (those that carry a frame number), in order.
    std::vector<devices::aja::TransferRecord> clipTransfers(std::size_t index = 0) const;
    // When the picture numbered `frame` (below 1024) first reached a card, on the engine's
    // clock; waits for it up to `limit`, and none when it did not arrive.
    std::optional<std::int64_t> waitForArrival(std::int64_t frame, std::chrono::milliseconds limit = kPatience) const;
    // Waits up to `limit` until some picture numbered `frame` or later (below 1024) has
    // reached a card; whether one did.
    bool waitForArrivalFrom(std::int64_t frame, std::chrono::milliseconds limit = kPatience) const;
    // Forgets the arrivals so far.
    void forgetArrivals();

private:
    std::shared_ptr<devices::aja::SimulatedAjaDriver> driver_;
};

// A frame-numbered 25 fps clip (1920 × 1080 H.264, a stereo ramp) whose timecode starts at
// 01:00:00:00: a raster the cards show as it is, so that each picture's number reads back.
std::string numberedClipWithTimecode(double seconds);

}  // namespace orvelo::test
