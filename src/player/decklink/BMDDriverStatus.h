#pragma once

// The state of the DeckLink driver, and whether a DeckLink card sits on the PCI bus at
// all (a card without its driver is worth telling the user about).

#include <QString>
#include <cstdint>

namespace orvelo::player {

inline constexpr const char* kPciDevicesRoot = "/sys/bus/pci/devices";

class BMDDriverStatus {
public:
    enum class Kind { supported, tooOld, notInstalled };

    static BMDDriverStatus supported(const QString& version) { return {Kind::supported, version}; }
    static BMDDriverStatus tooOld(const QString& version) { return {Kind::tooOld, version}; }
    static BMDDriverStatus notInstalled() { return {Kind::notInstalled, {}}; }

    // Asks the engine, blocking while the DeckLink API is queried.
    static BMDDriverStatus fetch();
    // The engine's answer: 1 supported, 2 too old ("unknown" for an empty version), any
    // other code not installed.
    static BMDDriverStatus fromDriverCode(int32_t code, const QString& version);
    // True when a device under `pciDevicesRoot` (one folder per device, each with a
    // "vendor" file such as "0xbdbd") is Blackmagic Design's; blocks on the file reads.
    static bool hardwarePresent(const QString& pciDevicesRoot = kPciDevicesRoot);

    Kind kind() const { return kind_; }
    const QString& version() const { return version_; }
    bool operator==(const BMDDriverStatus&) const = default;

private:
    BMDDriverStatus(Kind kind, const QString& version) : kind_(kind), version_(version) {}
    Kind kind_;
    QString version_;
};

}  // namespace orvelo::player
