#pragma once

// Lists the AJA cards with their connector and audio-channel counts for the user
// interface. Scans run off the main thread; the list is replaced whole on the main
// thread by the newest scan, which also stamps `lastScanTime`.

#include <QDateTime>
#include <QList>
#include <QObject>

#include "player/BackgroundScan.h"
#include "player/aja/AJADevice.h"

namespace orvelo::player {

class AJADeviceService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AJADevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QDateTime lastScanTime READ lastScanTime NOTIFY devicesChanged)

public:
    explicit AJADeviceService(QObject* parent = nullptr);

    const QList<AJADevice>& devices() const { return devices_; }
    bool isScanning() const { return isScanning_; }
    // Invalid until the first scan has finished.
    const QDateTime& lastScanTime() const { return lastScanTime_; }

    // Starts a scan; the outcome arrives later in the published properties.
    void scanForDevices();

signals:
    void devicesChanged();
    void isScanningChanged();

private:
    void publish(QList<AJADevice> devices);

    QList<AJADevice> devices_;
    bool isScanning_ = false;
    QDateTime lastScanTime_;
    BackgroundScan scans_{this};
};

}  // namespace orvelo::player
