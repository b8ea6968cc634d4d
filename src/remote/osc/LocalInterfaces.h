#pragma once

#include <QString>
#include <QUuid>

#include <vector>

// One up IPv4 address of this machine, for the settings that pick the address a controller
// sends to and the address a sender leaves from.
struct LocalNetworkInterface {
    QUuid id;  // new for every listing, so that list views can tell rows apart
    QString name;
    QString address;

    // A readable name for a Linux interface name: "Loopback", "Ethernet/Wi-Fi (eth0)", …
    static QString prettyName(const QString& name);

    bool operator==(const LocalNetworkInterface&) const = default;
};

size_t qHash(const LocalNetworkInterface& interface, size_t seed = 0);

namespace LocalInterfaces {

// What the system says about one address of one interface.
struct AddressRecord {
    QString name;
    QString address;
    bool up = false;
    bool loopback = false;
    bool ipv4 = false;
};

// The up IPv4 addresses in display order: loopback last, the others by interface name.
std::vector<LocalNetworkInterface> current();
// The same order and filter over records given by the caller.
std::vector<LocalNetworkInterface> fromRecords(std::vector<AddressRecord> records);

}  // namespace LocalInterfaces
