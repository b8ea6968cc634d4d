/*
 * Lists the AJA cards through the engine on a background scan and publishes the outcome.
 * scanForDevices raises the scanning flag and starts the job, scanCards builds a list without
 * touching the service, and the closure handed back passes that list to publish.
 */
#include "player/aja/AJADeviceService.h"

#include <vector>

#include "engine/player_api.h"
#include "player/RecordText.h"

namespace orvelo::player {

namespace {

QList<AJADevice> scanCards() {
    const int32_t count = aja_get_device_count();
    if (count <= 0) return {};
    std::vector<AJADeviceInfoC> records(static_cast<size_t>(count));
    const int32_t filled = aja_get_all_devices(records.data(), uint32_t(count));
    QList<AJADevice> devices;
    // Bounded by both numbers, since the cards can change between the two engine calls: with 3
    // counted and 2 filled, 2 are listed, and a negative `filled` lists none.
    for (int32_t index = 0; index < filled && index < count; ++index) {
        const AJADeviceInfoC& r = records[size_t(index)];
        devices.append({QUuid::createUuid(), textFromRecord(r.name), textFromRecord(r.description),
                        textFromRecord(r.serialNumber), r.deviceID, r.indexNumber, r.isConnected != 0, r.isReady != 0,
                        r.sdiInputs, r.sdiOutputs, r.hdmiInputs, r.hdmiOutputs, r.analogInputs, r.analogOutputs,
                        r.embeddedAudioInputChannels, r.embeddedAudioOutputChannels});
    }
    return devices;
}

}  // namespace

AJADeviceService::AJADeviceService(QObject* parent) : QObject(parent) {}

void AJADeviceService::scanForDevices() {
    // A repeated request starts another scan but does not signal the flag again.
    if (!isScanning_) {
        isScanning_ = true;
        emit isScanningChanged();
    }
    scans_.start([this] {
        QList<AJADevice> devices = scanCards();
        return [this, devices = std::move(devices)] { publish(devices); };
    });
}

void AJADeviceService::publish(QList<AJADevice> devices) {
    devices_ = std::move(devices);
    lastScanTime_ = QDateTime::currentDateTime();
    isScanning_ = false;
    // Signalled once all three fields are set, so a slot reads a consistent state.
    emit devicesChanged();
    emit isScanningChanged();
}

}  // namespace orvelo::player
