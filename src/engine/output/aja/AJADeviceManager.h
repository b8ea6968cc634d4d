#pragma once

// The AJA cards of this machine as the settings and the enumeration describe them, in the
// C interface's own record, filled here once from what the card reports.
// Each call scans afresh: cards at index 0, 1, 2, … up to the first index without one.

#include <vector>

#include "devices/aja/AjaCardScanner.h"
#include "engine/player_api.h"

namespace orvelo::engine {

class AJADeviceManager {
public:
    // The cards of this machine's AJA driver.
    AJADeviceManager() = default;
    explicit AJADeviceManager(devices::aja::AjaCardScanner scanner) : scanner_(std::move(scanner)) {}

    // A card without a serial number says "Unknown".
    std::vector<AJADeviceInfoC> getConnectedDevices() const;
    // Texts empty and numbers zero when no card is at that index.
    AJADeviceInfoC getDeviceAtIndex(unsigned index) const;
    int getDeviceCount() const;
    bool hasDevices() const;

private:
    devices::aja::AjaCardScanner scanner_;
};

}  // namespace orvelo::engine
