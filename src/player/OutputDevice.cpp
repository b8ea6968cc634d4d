/*
 * Turns the engine's output number into a vendor and hashes devices for Qt containers.
 */
#include "player/OutputDevice.h"

namespace orvelo::player {

std::optional<OutputDeviceVendor> outputDeviceVendorFromRaw(int64_t raw) {
    switch (raw) {
    case 0: return OutputDeviceVendor::aja;
    case 1: return OutputDeviceVendor::blackmagic;
    case 2: return OutputDeviceVendor::externalDisplay;
    default: return std::nullopt;
    }
}

// Covers the same six fields as the defaulted operator==, so equal devices hash alike.
size_t qHash(const OutputDevice& device, size_t seed) {
    return qHashMulti(seed, device.id, device.name, int32_t(device.vendor), device.vendorIndex, device.unifiedIndex,
                      device.stableID);
}

}  // namespace orvelo::player
