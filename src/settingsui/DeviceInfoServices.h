#pragma once

// What the Device tab reads of the machine's outputs, in its own terms: the application
// fills these from the player's device services, which this layer may not reach.

#include "settingsui/OutputTarget.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvelo {

class AppSettings;
class ConfirmationPresenter;
class SettingsNavigation;

// One output the engine could attach, as the output scan lists it.
struct DeviceOutput {
    QString name;
    OutputTargetVendor vendor = OutputTargetVendor::aja;
    // Among the outputs of its vendor; for a DeckLink, its index in the DeckLink list.
    qint64 vendorIndex = 0;
    // Position in the list of all outputs.
    qint64 unifiedIndex = 0;
    // "display:<n>" for an external display.
    QString stableID;

    bool operator==(const DeviceOutput&) const = default;
};

// One AJA card as the card scan lists it.
struct AjaCardInfo {
    QString name;
    QString description;
    QString serialNumber;
    uint32_t deviceID = 0;
    uint32_t indexNumber = 0;
    bool isConnected = false;
    bool isReady = false;
    uint32_t sdiInputs = 0;
    uint32_t sdiOutputs = 0;
    uint32_t hdmiInputs = 0;
    uint32_t hdmiOutputs = 0;
    uint32_t analogInputs = 0;
    uint32_t analogOutputs = 0;
    uint32_t embeddedAudioInputChannels = 0;
    uint32_t embeddedAudioOutputChannels = 0;
};

// What a DeckLink device's card shows of the driver's answers.
struct DeckLinkDetails {
    QString displayName;
    QString apiVersion;
    QString deviceInterface;
    QString videoOutputs;
    QString videoInputs;
    // -1 when the device does not tell it.
    int64_t persistentID = -1;
    int64_t subDeviceIndex = -1;
    int64_t numSubDevices = 0;
    int64_t maxAudioChannels = 0;
    int64_t minPrerollFrames = 0;
    bool hasReferenceInput = false;
    bool hasLTCTimecodeInput = false;
    bool supportsQuadLinkSDI = false;
    bool supportsInternalKeying = false;
    bool supportsExternalKeying = false;
};

// The DeckLink driver's state and whether DeckLink hardware sits on the PCI bus.
struct DeckLinkDriverReading {
    enum class Status { supported, tooOld, notInstalled };
    Status status = Status::notInstalled;
    // The driver's own version text ("unknown" for a too-old driver that tells none).
    QString version;
    bool hardwarePresent = false;
};

// The panel's own scans of the AJA cards and of every output. Each list is replaced whole,
// on the main thread, when its scan ends; until then the previous list stands.
class DeviceScan : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual const QList<DeviceOutput>& outputs() const = 0;
    virtual const QList<AjaCardInfo>& ajaCards() const = 0;
    // True while either scan runs.
    virtual bool isScanning() const = 0;
    // Starts a scan of the AJA cards, then one of every output.
    virtual void scan() = 0;

signals:
    void outputsChanged();
    void ajaCardsChanged();
    void isScanningChanged();
};

struct DeviceInfoServices {
    AppSettings& settings;
    SettingsNavigation& navigation;
    // Asks before an action takes the programme off air.
    ConfirmationPresenter& confirmations;
    // Fresh scans for each panel, empty and idle.
    std::function<std::unique_ptr<DeviceScan>()> makeScan;
    // Blocks while the driver and the PCI bus are read: called off the main thread.
    std::function<DeckLinkDriverReading()> readDeckLinkDriver;
    // The DeckLink at this index; none when its driver or the device is missing. Blocks.
    std::function<std::optional<DeckLinkDetails>(qint64 deckLinkIndex)> deckLinkDetails;
    // True while a clip plays to the output.
    std::function<bool()> isPlaying;
};

}  // namespace orvelo
