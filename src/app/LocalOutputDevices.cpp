/*
 * Lists the engine's outputs afresh at each call and reduces each one to a kind text and its
 * stable identifier.
 */
#include "app/LocalOutputDevices.h"

#include "player/OutputDeviceService.h"

namespace orvelo {
namespace {

QString kindOf(player::OutputDeviceVendor vendor) {
    switch (vendor) {
    case player::OutputDeviceVendor::aja: return QStringLiteral("aja");
    case player::OutputDeviceVendor::blackmagic: return QStringLiteral("bmd");
    case player::OutputDeviceVendor::externalDisplay: return QStringLiteral("display");
    }
    // Reached only by a value outside the listed vendors, whose kind is then empty. A new vendor
    // needs its own case above.
    return {};
}

}  // namespace

std::vector<OutputParity::ListedOutput> localOutputDevices() {
    std::vector<OutputParity::ListedOutput> outputs;
    for (const player::OutputDevice& device : player::OutputDeviceService::listNow())
        outputs.push_back({kindOf(device.vendor), device.stableID});
    return outputs;
}

}  // namespace orvelo
