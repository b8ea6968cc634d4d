/*
 * Reads the engine's outputs into a fixed array of records and publishes them as Qt properties.
 * scanForDevices raises the scanning flag and hands listNow to the scan runner, with a follow-up
 * that calls publish to replace the list and lower the flag.
 */
#include "player/OutputDeviceService.h"

#include <array>

#include "engine/player_api.h"
#include "player/RecordText.h"

namespace orvelo::player {

QList<OutputDevice> OutputDeviceService::listNow() {
    std::array<COutputDeviceInfo, OutputDeviceService::kMaxListedOutputs> records{};
    const int32_t count = zk_get_output_devices(records.data(), int32_t(records.size()));
    QList<OutputDevice> devices;
    for (int32_t index = 0; index < count; ++index) {
        const COutputDeviceInfo& record = records[size_t(index)];
        // An unknown kind is still listed, as aja.
        devices.append({QUuid::createUuid(), textFromRecord(record.name),
                        outputDeviceVendorFromRaw(record.kind).value_or(OutputDeviceVendor::aja), record.vendorIndex,
                        record.unifiedIndex, textFromRecord(record.stableID)});
    }
    return devices;
}

OutputDeviceService::OutputDeviceService(QObject* parent) : QObject(parent) {}

void OutputDeviceService::scanForDevices() {
    // A request during a scan starts another without repeating the signal.
    if (!isScanning_) {
        isScanning_ = true;
        emit isScanningChanged();
    }
    scans_.start([this] {
        QList<OutputDevice> devices = listNow();
        return [this, devices = std::move(devices)] { publish(devices); };
    });
}

void OutputDeviceService::publish(QList<OutputDevice> devices) {
    // Both values change before either signal, so a slot reading the two sees a finished scan with
    // its list.
    devices_ = std::move(devices);
    isScanning_ = false;
    emit devicesChanged();
    emit isScanningChanged();
}

}  // namespace orvelo::player
