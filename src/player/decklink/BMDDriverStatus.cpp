/*
 * Finds out the DeckLink driver's state from the engine and, independently of it, whether a card
 * is present from the PCI folders. fetch translates the engine's code through fromDriverCode;
 * hardwarePresent needs no driver.
 */
#include "player/decklink/BMDDriverStatus.h"

#include <QDir>
#include <QFile>

#include "engine/player_api.h"
#include "player/RecordText.h"

namespace orvelo::player {

namespace {

constexpr uint32_t kBlackmagicPciVendor = 0xBDBD;
constexpr int32_t kDriverSupported = 1;
constexpr int32_t kDriverTooOld = 2;

// A folder whose vendor file is missing, unreadable or not a number counts as another maker's
// device. The file's trailing line break is trimmed before parsing.
bool isBlackmagicDevice(const QString& deviceFolder) {
    QFile vendorFile(deviceFolder + QStringLiteral("/vendor"));
    if (!vendorFile.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    // sysfs writes the id as "0x" and four hex digits; base 0 reads the prefix.
    const uint32_t vendor = QString::fromLatin1(vendorFile.read(16)).trimmed().toUInt(&ok, 0);
    return ok && vendor == kBlackmagicPciVendor;
}

}  // namespace

BMDDriverStatus BMDDriverStatus::fetch() {
    // Zeroed, so the version is empty if the engine writes none.
    char version[64] = {};
    const int32_t code = zk_get_bmd_driver_status(version, int32_t(sizeof version));
    return fromDriverCode(code, textFromRecord(version));
}

BMDDriverStatus BMDDriverStatus::fromDriverCode(int32_t code, const QString& version) {
    switch (code) {
    case kDriverSupported: return supported(version);
    case kDriverTooOld: return tooOld(version.isEmpty() ? QStringLiteral("unknown") : version);
    default: return notInstalled();
    }
}

bool BMDDriverStatus::hardwarePresent(const QString& pciDevicesRoot) {
    const QDir root(pciDevicesRoot);
    // sysfs lists devices as links to folders, which this filter still includes.
    for (const QString& device : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (isBlackmagicDevice(root.filePath(device))) return true;
    return false;
}

}  // namespace orvelo::player
