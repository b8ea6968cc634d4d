#pragma once

// Lists every output the engine could attach (AJA cards, DeckLink devices, external
// displays) for the user interface. Scans run off the main thread; the list is replaced
// whole on the main thread by the newest scan.

#include <QList>
#include <QObject>

#include "player/BackgroundScan.h"
#include "player/OutputDevice.h"

namespace orvelo::player {

class OutputDeviceService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<OutputDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)

public:
    // At most this many outputs are listed, the first in the engine's order.
    static constexpr int32_t kMaxListedOutputs = 16;

    explicit OutputDeviceService(QObject* parent = nullptr);

    const QList<OutputDevice>& devices() const { return devices_; }
    bool isScanning() const { return isScanning_; }

    // Starts a scan; the outcome arrives later in the published properties.
    void scanForDevices();
    // The outputs the engine lists now, in its order; blocks while it enumerates them.
    static QList<OutputDevice> listNow();

signals:
    void devicesChanged();
    void isScanningChanged();

private:
    void publish(QList<OutputDevice> devices);

    QList<OutputDevice> devices_;
    bool isScanning_ = false;
    BackgroundScan scans_{this};
};

}  // namespace orvelo::player
