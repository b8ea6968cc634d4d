/*
 * Finds cards by asking the driver for one index after another; without a driver there are none.
 */
#include "devices/aja/AjaCardScanner.h"

#include "devices/aja/SimulatedAjaDriver.h"

namespace orvelo::devices::aja {

AjaCardScanner::AjaCardScanner() : driver_(systemDriver()) {}

AjaCardScanner::AjaCardScanner(std::shared_ptr<AjaDriver> driver) : driver_(std::move(driver)) {}

std::shared_ptr<AjaCard> AjaCardScanner::deviceAtIndex(unsigned index) const {
    if (!driver_) return nullptr;
    std::shared_ptr<AjaCard> card = driver_->openCard(index);
    // A card that is present but did not open counts as none here.
    return card && card->isOpen() ? card : nullptr;
}

std::shared_ptr<AjaCard> AjaCardScanner::foundAtIndex(unsigned index) const {
    return driver_ ? driver_->openCard(index) : nullptr;
}

int AjaCardScanner::deviceCount() const {
    // Counting stops at the first gap: with cards open at 0, 1 and 3, the count is 2.
    int count = 0;
    while (deviceAtIndex(unsigned(count))) ++count;
    return count;
}

std::shared_ptr<AjaDriver> AjaCardScanner::systemDriver() { return SimulatedAjaDriver::fromEnvironment(); }

}  // namespace orvelo::devices::aja
