/*
 * Lists this machine's up IPv4 addresses and makes interface names readable. current flattens what
 * Qt reports into one record per address, and fromRecords filters and sorts the records and gives
 * each remaining one an id. prettyName stands apart and judges by the name's prefix alone.
 */
#include "remote/osc/LocalInterfaces.h"

#include <QHash>
#include <QNetworkInterface>

#include <algorithm>
#include <array>
#include <utility>

QString LocalNetworkInterface::prettyName(const QString& name) {
    if (name == u"lo") {
        return QStringLiteral("Loopback");
    }
    struct Family {
        std::array<const char*, 3> prefixes;
        const char* label;
    };
    static const std::array<Family, 3> families{{
        {{"en", "eth", "wl"}, "Ethernet/Wi-Fi"},
        {{"tun", "wg", nullptr}, "VPN tunnel"},
        {{"br", "virbr", "docker"}, "Bridge"},
    }};
    // The first matching prefix wins: eth0 becomes "Ethernet/Wi-Fi (eth0)" and virbr0 "Bridge
    // (virbr0)", while ppp0 matches none and comes back unchanged.
    for (const Family& family : families) {
        for (const char* prefix : family.prefixes) {
            // Null fills the unused third place of a shorter row.
            if (prefix && name.startsWith(QLatin1StringView(prefix))) {
                return QStringLiteral("%1 (%2)").arg(QLatin1StringView(family.label), name);
            }
        }
    }
    return name;
}

// Hashes the three fields that equality compares. As ids are new in each listing, the same address
// listed twice counts as two values.
size_t qHash(const LocalNetworkInterface& interface, size_t seed) {
    return qHashMulti(seed, interface.id, interface.name, interface.address);
}

namespace LocalInterfaces {

std::vector<LocalNetworkInterface> current() {
    std::vector<AddressRecord> records;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            records.push_back({interface.name(), entry.ip().toString(), flags.testFlag(QNetworkInterface::IsUp),
                               flags.testFlag(QNetworkInterface::IsLoopBack),
                               entry.ip().protocol() == QAbstractSocket::IPv4Protocol});
        }
    }
    return fromRecords(std::move(records));
}

std::vector<LocalNetworkInterface> fromRecords(std::vector<AddressRecord> records) {
    std::erase_if(records, [](const AddressRecord& record) { return !record.up || !record.ipv4; });
    std::stable_sort(records.begin(), records.end(), [](const AddressRecord& a, const AddressRecord& b) {
        // false sorts before true, which puts loopback last. Names compare character by character,
        // so eth10 precedes eth2, and the stable sort keeps one interface's addresses in the order
        // given.
        return std::pair(a.loopback, a.name) < std::pair(b.loopback, b.name);
    });
    std::vector<LocalNetworkInterface> interfaces;
    interfaces.reserve(records.size());
    for (AddressRecord& record : records) {
        interfaces.push_back({QUuid::createUuid(), std::move(record.name), std::move(record.address)});
    }
    return interfaces;
}

}  // namespace LocalInterfaces
