/*
 * Prepares picker rows and reads typed or stored text for the web and OSC countdown controls,
 * keeping no state. Each row pairs a label with the value to store. Both interface pickers are
 * built by withInterfaceRows and differ only in their first row and in the wording for an address
 * that is gone. The format and rate rows carry raw enum values, which the OSC section turns back
 * with fromRawValue.
 */
#include "settingsui/CountdownPanelNetworkRules.h"

#include "settings/SettingsEnums.h"
#include "settingsui/OSCSettingsRules.h"

#include <algorithm>

namespace orvelo {
namespace {

// The interface rows after `first`, then a row keeping a stored address that is gone.
std::vector<PickerEntry> withInterfaceRows(PickerEntry first, const std::vector<LocalNetworkInterface>& interfaces,
                                           const QString& stored, const QString& fallbackLabel) {
    std::vector<PickerEntry> entries = interfacePickerEntries(interfaces);
    // The first row is replaced, not added, so interfacePickerEntries must return at least one row
    // even when there are no interfaces.
    entries.front() = std::move(first);
    const bool listed = std::any_of(interfaces.begin(), interfaces.end(), [&](const LocalNetworkInterface& interface) {
        return interface.address == stored;
    });
    // An empty stored address belongs to the first row and never gets an extra one.
    if (!stored.isEmpty() && !listed) entries.push_back({fallbackLabel, stored});
    return entries;
}

// Blanks and tabs are left out on purpose of this set, so that they get through to parsePortText.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

}  // namespace

std::vector<PickerEntry> webInterfacePickerEntries(const std::vector<LocalNetworkInterface>& interfaces,
                                                   const QString& stored) {
    return withInterfaceRows({QStringLiteral("All interfaces"), QString()}, interfaces, stored,
                             QStringLiteral("(disconnected interface)"));
}

std::vector<PickerEntry> oscInterfacePickerEntries(const std::vector<LocalNetworkInterface>& interfaces,
                                                   const QString& stored) {
    return withInterfaceRows({QStringLiteral("Auto"), QString()}, interfaces, stored,
                             stored + QStringLiteral(" (not available)"));
}

QStringList webPageAddresses(const QString& storedInterface, const QStringList& localAddresses) {
    // A stored address is returned without checking that localAddresses still contains it. With
    // nothing stored and no local addresses the result is empty.
    return storedInterface.isEmpty() ? localAddresses : QStringList{storedInterface};
}

QString webPageAddressLine(const QString& address, qint64 port) {
    return QStringLiteral("http://") + address + QLatin1Char(':') + QString::number(port);
}

std::optional<int> typedOSCPort(const QString& text) {
    // Only blanks are trimmed here, so a line break at either end makes the text no number;
    // past that the API page's port rule applies as it is.
    if (std::any_of(text.begin(), text.end(), isLineBreak)) return std::nullopt;
    return parsePortText(text);
}

std::vector<PickerEntry> oscFormatPickerEntries() {
    const auto entry = [](OSCTimecodeFormat format, const char* label) {
        return PickerEntry{QString::fromUtf8(label), rawValue(format)};
    };
    return {entry(OSCTimecodeFormat::hhmmss, "HH:MM:SS (00:00:00)"), entry(OSCTimecodeFormat::mmss, "MM:SS (00:00)"),
            entry(OSCTimecodeFormat::frames, "Frames left (12345)"),
            entry(OSCTimecodeFormat::seconds, "Seconds left (12.345)")};
}

// The picker lists the rates in this order; a new OSCSendRate value needs a row here before it can
// be chosen.
std::vector<PickerEntry> oscSendRatePickerEntries() {
    const auto entry = [](OSCSendRate rate, const char* label) {
        return PickerEntry{QString::fromUtf8(label), rawValue(rate)};
    };
    return {entry(OSCSendRate::perFrame, "Per video frame (native fps)"), entry(OSCSendRate::hz10, "10 Hz"),
            entry(OSCSendRate::hz30, "30 Hz"), entry(OSCSendRate::hz60, "60 Hz"), entry(OSCSendRate::hz120, "120 Hz")};
}

}  // namespace orvelo
