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
    QStringList names{QStringLiteral("localhost"), QHostInfo::localHostName()};
    for (QHostAddress address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            address.setScopeId({});
            names.append(u'[' + address.toString() + u']');
        } else {
            names.append(address.toString());
        }
    }
    return names;
}

}  // namespace orvelo
