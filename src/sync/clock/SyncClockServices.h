#pragma once

// What the clock channel is given by start-up, and the hook through which the Backup hears
// the Primary's beacons. Each is called on the clock's own thread.

#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvelo {

struct SyncClockServices {
    // The Primary's listener became ready: the Backup must learn its port.
    std::function<void()> reannounceHello;
    // The IPv4 address of a named interface, none when there is no such interface.
    std::function<std::optional<QHostAddress>(const QString& interfaceName)> interfaceAddress;
    // The Primary's fixed port; tests pass 0 (the system chooses) or a free port.
    quint16 listenPort = 42127;
};

using SyncClockBeaconHandler =
    std::function<void(const QString& clipUUID, std::int64_t frame, bool playing, std::int64_t primarySentNs)>;

}  // namespace orvelo
