/*
 * Translates the player's device services and DeckLink readings into the plain structures the
 * settings side works with. The scan object owns one service per device family, rebuilds its own
 * lists whenever a service reports a change, and then signals its listeners. The DeckLink
 * functions are single readings that keep no state between calls. Much of the translation goes by
 * position or by enum number, so both sides must keep the same order.
 */
#include "mainwindow/window/DeviceInfoSources.h"

#include "player/OutputDeviceService.h"
#include "player/aja/AJADeviceService.h"
#include "player/decklink/BMDDeviceDetails.h"
#include "player/decklink/BMDDriverStatus.h"

#include <limits>

namespace orvelo {

namespace {

class PlayerDeviceScan final : public DeviceScan {
public:
    PlayerDeviceScan() {
        connect(&outputService_, &player::OutputDeviceService::devicesChanged, this, [this] {
            // The list is rebuilt in full before the signal goes out, so a listener reading
            // outputs() sees the new devices. References to old elements do not survive this.
            outputs_.clear();
            // The vendor crosses over by its number, so the two vendor enums must stay numbered
            // alike.
            for (const player::OutputDevice& device : outputService_.devices())
                outputs_.append({device.name, OutputTargetVendor(int(device.vendor)), device.vendorIndex,
                                 device.unifiedIndex, device.stableID});
            emit outputsChanged();
        });
        connect(&cardService_, &player::AJADeviceService::devicesChanged, this, [this] {
            cards_.clear();
            // Filled by position: a field added or moved in AjaCardInfo has to be matched here, as
            // neighbouring counts of the same type would swap without an error.
            for (const player::AJADevice& card : cardService_.devices())
                cards_.append({card.name, card.description, card.serialNumber, card.deviceID, card.indexNumber,
                               card.isConnected, card.isReady, card.sdiInputs, card.sdiOutputs, card.hdmiInputs,
                               card.hdmiOutputs, card.analogInputs, card.analogOutputs, card.embeddedAudioInputChannels,
                               card.embeddedAudioOutputChannels});
            emit ajaCardsChanged();
        });
        // Both services feed one signal, while isScanning() is true as long as either is busy. A
        // listener can therefore be told of a change and still read the same value, for example
        // when the first of two scans ends.
        connect(&outputService_, &player::OutputDeviceService::isScanningChanged, this, &DeviceScan::isScanningChanged);
        connect(&cardService_, &player::AJADeviceService::isScanningChanged, this, &DeviceScan::isScanningChanged);
    }

    const QList<DeviceOutput>& outputs() const override { return outputs_; }
    const QList<AjaCardInfo>& ajaCards() const override { return cards_; }
    bool isScanning() const override { return outputService_.isScanning() || cardService_.isScanning(); }
    void scan() override {
        cardService_.scanForDevices();
        outputService_.scanForDevices();
    }

private:
    player::AJADeviceService cardService_;
    player::OutputDeviceService outputService_;
    QList<DeviceOutput> outputs_;
    QList<AjaCardInfo> cards_;
};

}  // namespace

std::unique_ptr<DeviceScan> makePlayerDeviceScan() { return std::make_unique<PlayerDeviceScan>(); }

DeckLinkDriverReading readDeckLinkDriver(const QString& pciDevicesRoot) {
    const player::BMDDriverStatus status = player::BMDDriverStatus::fetch();
    DeckLinkDriverReading reading;
    // Converted by number, as with the vendor: both status enums must keep the same values.
    reading.status = DeckLinkDriverReading::Status(int(status.kind()));
    reading.version = status.version();
    reading.hardwarePresent = player::BMDDriverStatus::hardwarePresent(
        pciDevicesRoot.isEmpty() ? QString::fromLatin1(player::kPciDevicesRoot) : pciDevicesRoot);
    return reading;
}

std::optional<DeckLinkDetails> deckLinkDetails(qint64 deckLinkIndex) {
    // The player takes a 32-bit index. An index such as 2147483648 would change its value in the
    // cast, so it gives no details, as a negative one does.
    if (deckLinkIndex < 0 || deckLinkIndex > std::numeric_limits<int32_t>::max()) return std::nullopt;
    const std::optional<player::BMDDeviceDetails> details = player::BMDDeviceDetails::fetch(int32_t(deckLinkIndex));
    if (!details) return std::nullopt;
    // Positional again; the order must follow the fields of DeckLinkDetails.
    return DeckLinkDetails{details->displayName,           details->apiVersion,
                           details->deviceInterface,       details->videoOutputs,
                           details->videoInputs,           details->persistentID,
                           details->subDeviceIndex,        details->numSubDevices,
                           details->maxAudioChannels,      details->minPrerollFrames,
                           details->hasReferenceInput,     details->hasLTCTimecodeInput,
                           details->supportsQuadLinkSDI,   details->supportsInternalKeying,
                           details->supportsExternalKeying};
}

}  // namespace orvelo
