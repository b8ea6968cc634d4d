#pragma once

// What the Countdown panel's "Web countdown" and "OSC countdown" sections compute apart from
// their widgets: the interface pickers' rows, the web page's addresses and the reading of
// the typed OSC destination port.

#include "remote/osc/LocalInterfaces.h"
#include "settingsui/PickerEntries.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvelo {

// "All interfaces", each interface, and "(disconnected interface)" for a stored address
// that no interface has.
std::vector<PickerEntry> webInterfacePickerEntries(const std::vector<LocalNetworkInterface>& interfaces,
                                                   const QString& stored);
// "Auto", each interface, and "<address> (not available)" for a stored address that no
// interface has.
std::vector<PickerEntry> oscInterfacePickerEntries(const std::vector<LocalNetworkInterface>& interfaces,
                                                   const QString& stored);

// The addresses the page is served at: the chosen interface's alone, else every local one.
QStringList webPageAddresses(const QString& storedInterface, const QStringList& localAddresses);
// "http://192.168.1.4:8080".
QString webPageAddressLine(const QString& address, qint64 port);

// The typed destination port when it may be stored: blanks and tabs around it are dropped
// (line breaks are not), then an optional sign and ASCII digits within 1…65535.
std::optional<int> typedOSCPort(const QString& text);

std::vector<PickerEntry> oscFormatPickerEntries();
std::vector<PickerEntry> oscSendRatePickerEntries();

}  // namespace orvelo
