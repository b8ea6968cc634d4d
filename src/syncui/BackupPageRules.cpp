/*
 * Turns plain values into the page's section order, picker rows, port number and address line. The
 * functions share no state, so each result depends on the arguments alone. parseManualPort() is
 * the single definition of a readable port, and canConnect() builds on it.
 */
#include "syncui/BackupPageRules.h"

#include <QStringList>

#include <algorithm>

namespace orvelo {

// A connected Backup without an error or a pending answer gets header, pairing, settingsSync,
// setupGuide, firing, media, health, in that order.
std::vector<BackupPageSection> backupPageSections(const BackupPageState& state) {
    using enum BackupPageSection;
    std::vector<BackupPageSection> sections{header};
    // With sync off even a stored error stays hidden, as this return comes before the pairingFlow
    // check.
    if (!state.syncEnabled) return sections;
    if (!state.pairedRole) {
        sections.insert(sections.end(), {discovery, manualConnect, setupGuide});
    } else {
        sections.insert(sections.end(), {pairing, settingsSync, setupGuide, firing});
        if (*state.pairedRole == SyncRole::backup) sections.push_back(media);
        if (state.linkState == SyncLinkState::connected) sections.push_back(health);
    }
    if (state.hasLastError || state.awaitingAnswer) sections.push_back(pairingFlow);
    return sections;
}

std::vector<PickerEntry> syncInterfaceEntries(const QList<SyncEngine::Interface>& interfaces,
                                              const QString& syncInterface) {
    std::vector<PickerEntry> entries{{QStringLiteral("Any"), QString()}};
    for (const SyncEngine::Interface& interface : interfaces)
        entries.push_back({interface.name + QStringLiteral(" — ") + interface.ip, interface.name});
    // Matched by name, the value the setting stores, so an interface whose address changed still
    // counts as present.
    const bool listed = std::ranges::find(interfaces, syncInterface, &SyncEngine::Interface::name) != interfaces.end();
    if (!syncInterface.isEmpty() && !listed)
        entries.push_back({syncInterface + QStringLiteral(" (not present)"), syncInterface});
    return entries;
}

std::optional<quint16> parseManualPort(const QString& text) {
    QStringView digits(text);
    if (digits.startsWith(u'+')) digits = digits.mid(1);
    // Catches both "" and a lone "+", which the digit check would pass because all_of is true for
    // an empty range.
    if (digits.isEmpty()) return std::nullopt;
    // Digits only: the number readers would also take blanks and a second sign.
    const bool allDigits = std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!allDigits) return std::nullopt;
    while (digits.size() > 1 && digits.front() == u'0') digits = digits.mid(1);
    // Counted after the leading zeros are gone, so "0042125" passes as 42125. At most five digits
    // remain, which an int holds; 65536 is then refused by the range check.
    if (digits.size() > 5) return std::nullopt;
    const int value = digits.toInt();
    if (value > 65535) return std::nullopt;
    return static_cast<quint16>(value);
}

// Tests whether a port was read, not its value, so "0" enables the button too.
bool canConnect(const QString& host, const QString& port) { return !host.isEmpty() && parseManualPort(port); }

QString localAddressText(quint16 localPort, const QString& syncInterface,
                         const QList<SyncEngine::Interface>& interfaces) {
    if (localPort == 0) return QStringLiteral("not listening");
    QStringList addresses;
    const auto chosen = std::ranges::find(interfaces, syncInterface, &SyncEngine::Interface::name);
    // Only the first entry bearing the chosen name is used, even if the list has several with that
    // name.
    if (!syncInterface.isEmpty() && chosen != interfaces.end()) {
        addresses << chosen->ip;
    } else {
        for (const SyncEngine::Interface& interface : interfaces) addresses << interface.ip;
    }
    if (addresses.isEmpty()) return QStringLiteral("no network");
    for (QString& address : addresses) address += QStringLiteral(" : ") + QString::number(localPort);
    return addresses.join(QStringLiteral("   "));
}

}  // namespace orvelo
