/*
 * Asks Qt for the machine's addresses and names anew on each call and keeps nothing in between.
 * The page addresses are narrowed to IPv4 on running interfaces, while the host names take in
 * every address, loopback included, and may hold repeats.
 */
#include "countdown/CountdownLocalAddresses.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace orvelo {

QStringList countdownPageAddresses() {
    QStringList addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress& address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) continue;
            const QString text = address.toString();
            if (!text.isEmpty() && !addresses.contains(text)) addresses.append(text);
        }
    }
    return addresses;
}

QStringList countdownHostNames() {
    const QString host = QHostInfo::localHostName();
    // The host name alone, as the local network's multicast DNS names it, and in its domain.
    QStringList names{QStringLiteral("localhost"), host, host + QStringLiteral(".local")};
    // Without this check a machine with no domain would add its name with a bare dot at the end.
    if (const QString domain = QHostInfo::localDomainName(); !domain.isEmpty()) names.append(host + u'.' + domain);
    for (QHostAddress address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            // A link-local address prints with its interface, as in "fe80::1%eth0". Clearing the
            // scope on this copy gives "[fe80::1]", the bracketed form countdownHostAllowed
            // compares with.
            address.setScopeId({});
            names.append(u'[' + address.toString() + u']');
        } else {
            names.append(address.toString());
        }
    }
    return names;
}

}  // namespace orvelo
