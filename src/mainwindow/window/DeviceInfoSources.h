#pragma once

// What the Settings window's Device tab reads of the outputs, from the player's own device
// services and DeckLink readings: the tab itself may not reach the player.

#include "settingsui/DeviceInfoServices.h"

#include <memory>
#include <optional>

namespace orvelo {

// Fresh AJA-card and output services, empty and idle.
std::unique_ptr<DeviceScan> makePlayerDeviceScan();
// Blocks: the driver's state, then the PCI bus (the system's, or one with the same layout).
DeckLinkDriverReading readDeckLinkDriver(const QString& pciDevicesRoot = {});
std::optional<DeckLinkDetails> deckLinkDetails(qint64 deckLinkIndex);

}  // namespace orvelo
