#pragma once

// One video output the engine could attach, as the output scan lists it for the user.

#include <QHash>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace orvelo::player {

enum class OutputDeviceVendor : int32_t { aja = 0, blackmagic = 1, externalDisplay = 2 };

// Empty for a number that names no vendor.
std::optional<OutputDeviceVendor> outputDeviceVendorFromRaw(int64_t raw);

struct OutputDevice {
    // New for every scan result; `stableID` is what survives a rescan.
    QUuid id;
    QString name;
    OutputDeviceVendor vendor = OutputDeviceVendor::aja;
    // Among the outputs of its vendor; for a DeckLink output, the device's index.
    int64_t vendorIndex = 0;
    // Position in the engine's list of all outputs.
    int64_t unifiedIndex = 0;
    // "aja:…", "bmd:…" or "display:…".
    QString stableID;

    bool operator==(const OutputDevice&) const = default;
};

size_t qHash(const OutputDevice& device, size_t seed = 0);

}  // namespace orvelo::player
