/*
 * Holds the page's decisions as free functions that work only on their arguments, apart from the
 * interface display names, so they can be called without a window or a running receiver. The panel
 * passes in stored settings and its cached lists and shows the results. An empty string stands for
 * "no choice" in the interface and device settings, as 0 does for the channel.
 */
#include "settingsui/OSCSettingsRules.h"

#include <algorithm>
#include <limits>

namespace orvelo {
namespace {
const QString kLoopbackName = QStringLiteral("lo0");
const QString kLoopbackAddress = QStringLiteral("127.0.0.1");
constexpr double kSilentPeakDB = -119.0;
constexpr int kUnlistedDeviceChannels = 2;
}  // namespace

// For example, " +8017 " gives 8017, while "-5", "0", "80a", "65536" and a lone "+" give nullopt.
std::optional<int> parsePortText(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype digitsStart = 0;
    if (!trimmed.isEmpty() && (trimmed.front() == u'+' || trimmed.front() == u'-')) digitsStart = 1;
    if (digitsStart == trimmed.size()) return std::nullopt;
    // Only ASCII digits: toLongLong alone would take blanks after the sign.
    for (qsizetype index = digitsStart; index < trimmed.size(); ++index)
        if (trimmed[index] < u'0' || trimmed[index] > u'9') return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // ok is false when the digits overflow 64 bits; the range check refuses negative numbers,
    // which the sign rule lets through.
    if (!ok || value < 1 || value > std::numeric_limits<quint16>::max()) return std::nullopt;
    return int(value);
}

// Clamping comes before the narrowing cast, which would otherwise wrap: 70000 becomes 65535 here,
// not 4464.
quint16 clampedPort(qint64 port) { return quint16(std::clamp<qint64>(port, 0, std::numeric_limits<quint16>::max())); }

// A stored address is returned even if it is not in the list. Otherwise the list's order decides
// between several external interfaces.
QString targetIP(const QString& storedInterface, const std::vector<LocalNetworkInterface>& interfaces) {
    if (!storedInterface.isEmpty()) return storedInterface;
    const auto external =
        std::find_if(interfaces.begin(), interfaces.end(),
                     [](const LocalNetworkInterface& interface) { return interface.name != kLoopbackName; });
    if (external != interfaces.end()) return external->address;
    return interfaces.empty() ? kLoopbackAddress : interfaces.front().address;
}

// Trims only for display: " orvelo " gives "/orvelo/play", and a prefix of blanks counts as none.
QString prefixExample(const QString& prefix) {
    const QString trimmed = prefix.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("/play") : QLatin1Char('/') + trimmed + QStringLiteral("/play");
}

QString rxSnapshot(bool enabled, qint64 port, const QString& prefix) {
    return (enabled ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') + QString::number(port) +
           QLatin1Char('|') + prefix;
}

QString ltcLevelSuffix(bool capturing, bool receiving, double peakDB) {
    if (!capturing || receiving) return {};
    // The threshold itself counts as silence; a peak of -42.3 gives " · in -42 dBFS".
    if (peakDB <= kSilentPeakDB) return QStringLiteral(" · no audio");
    return QStringLiteral(" · in %1 dBFS").arg(QString::number(peakDB, 'f', 0));
}

std::vector<PickerEntry> interfacePickerEntries(const std::vector<LocalNetworkInterface>& interfaces) {
    std::vector<PickerEntry> entries{{QStringLiteral("All interfaces"), QString()}};
    for (const LocalNetworkInterface& interface : interfaces)
        entries.push_back(
            {LocalNetworkInterface::prettyName(interface.name) + QStringLiteral(" — ") + interface.address,
             interface.address});
    return entries;
}

std::vector<PickerEntry> ltcInputPickerEntries(const QList<AudioDevice>& devices, const QString& storedUID) {
    std::vector<PickerEntry> entries{{QStringLiteral("None"), QString()}};
    bool storedListed = false;
    for (const AudioDevice& device : devices) {
        entries.push_back({device.name, device.uid});
        storedListed = storedListed || device.uid == storedUID;
    }
    // A stored device that is not connected stays visible and selected.
    if (!storedUID.isEmpty() && !storedListed) entries.push_back({QStringLiteral("(disconnected device)"), storedUID});
    return entries;
}

int ltcChannelCount(const QList<AudioDevice>& devices, const QString& storedUID) {
    const auto device = std::find_if(devices.begin(), devices.end(),
                                     [&](const AudioDevice& candidate) { return candidate.uid == storedUID; });
    // The lower bound keeps "Input 1" on offer even for a device that reports no channels.
    return std::max(device == devices.end() ? kUnlistedDeviceChannels : device->channelCount, 1);
}

std::vector<PickerEntry> ltcChannelPickerEntries(const QList<AudioDevice>& devices, const QString& storedUID,
                                                 qint64 storedChannel) {
    const auto channelEntry = [](qint64 channel) {
        return PickerEntry{QStringLiteral("Input ") + QString::number(channel), channel};
    };
    // The value is made a qint64 so that it has the same type as the numbered entries and the
    // stored channel.
    std::vector<PickerEntry> entries{{QStringLiteral("Auto (loudest)"), qint64(0)}};
    const int count = ltcChannelCount(devices, storedUID);
    for (int channel = 1; channel <= count; ++channel) entries.push_back(channelEntry(channel));
    // With two channels and a stored channel 5 the list is Auto, 1, 2, 5, so the stored choice can
    // still be shown.
    if (storedChannel > count) entries.push_back(channelEntry(storedChannel));
    return entries;
}

}  // namespace orvelo
