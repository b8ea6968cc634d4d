#pragma once

// The driver of the simulated cards: it finds the cards of a configuration that are
// plugged in, in configuration order, and keeps each card's state for as long as it
// lives, so that every open of a card sees the same card.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "devices/aja/AjaDriver.h"
#include "devices/aja/SimulatedAjaCard.h"
#include "devices/aja/SimulatedCardConfig.h"

namespace orvelo::devices::aja {

class SimulatedAjaDriver : public AjaDriver {
public:
    explicit SimulatedAjaDriver(const SimulatedCardsConfig& config);

    // The index counts only cards that are plugged in, as a scan of real cards does.
    std::shared_ptr<AjaCard> openCard(unsigned index) override;

    // A configured card itself, plugged in or not; none past the last.
    std::shared_ptr<SimulatedAjaCard> card(size_t configIndex) const;

    // How every card reads the number a picture carries into its transfer records.
    void setFrameNumberReader(FrameNumberReader reader);

    // The driver of the file named by ORVELO_SIMULATED_AJA_CARDS, one per file for the
    // life of the process; none when the variable is unset. A file that cannot be read
    // or parsed logs why once and gives a driver without cards.
    static std::shared_ptr<SimulatedAjaDriver> fromEnvironment();

private:
    std::vector<std::shared_ptr<SimulatedAjaCard>> cards_;
};

inline constexpr const char* kSimulatedCardsVariable = "ORVELO_SIMULATED_AJA_CARDS";

}  // namespace orvelo::devices::aja
