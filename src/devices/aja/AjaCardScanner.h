#pragma once

// Discovery: the cards of a driver in scanner order, index 0, 1, 2, … up to the first
// index without a card.

#include <memory>

#include "devices/aja/AjaCard.h"
#include "devices/aja/AjaDriver.h"

namespace orvelo::devices::aja {

class AjaCardScanner {
public:
    // The cards of this machine: the simulated cards of the file named by
    // ORVELO_SIMULATED_AJA_CARDS, else none (no AJA driver is built in).
    AjaCardScanner();
    explicit AjaCardScanner(std::shared_ptr<AjaDriver> driver);

    // The card at this index, opened; none when there is no card there.
    std::shared_ptr<AjaCard> deviceAtIndex(unsigned index) const;
    // The card at this index whether it opened or not; none when there is no card there.
    std::shared_ptr<AjaCard> foundAtIndex(unsigned index) const;
    // Cards found before the first empty index.
    int deviceCount() const;

    // The machine's driver as the default scanner uses it; none when there is none.
    static std::shared_ptr<AjaDriver> systemDriver();

private:
    std::shared_ptr<AjaDriver> driver_;
};

}  // namespace orvelo::devices::aja
