/*
 * Translates the player's device list and DeckLink details into the plain values the Settings page
 * works with, querying the player on each call.
 */
#include "mainwindow/window/OutputPanelSources.h"

#include "player/OutputDeviceService.h"
#include "player/decklink/BMDDeviceDetails.h"

namespace orvelo {

QList<OutputTarget> engineOutputTargets() {
    QList<OutputTarget> targets;
    // The vendor crosses as its integer value, so both vendor types must number their vendors
    // alike.
    for (const player::OutputDevice& device : player::OutputDeviceService::listNow())
        targets.append({device.name, OutputTargetVendor(int(device.vendor)), device.vendorIndex, device.stableID});
    return targets;
}

std::optional<qint64> deckLinkOutputConnections(qint64 deckLinkIndex) {
    const std::optional<player::BMDDeviceDetails> details = player::BMDDeviceDetails::fetch(int32_t(deckLinkIndex));
    if (!details) return std::nullopt;
    return details->videoOutputConnectionsMask;
}

}  // namespace orvelo
