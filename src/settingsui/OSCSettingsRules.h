#pragma once

// What the "API" settings page computes from the settings and the receivers' state, apart
// from its widgets: port parsing, the address to send to, the example address, the receiver
// settings in one text, the LTC level suffix and the pickers' entries.

#include "remote/osc/LocalInterfaces.h"
#include "settings/AudioDeviceLists.h"
#include "settingsui/PickerEntries.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace orvelo {

// A port typed by the operator: trimmed, an optional sign and ASCII digits only, within
// 1…65535; anything else is nullopt.
std::optional<int> parsePortText(const QString& text);
// A stored port as the receiver takes it, clamped to 0…65535.
quint16 clampedPort(qint64 port);

// The address a controller should send to: the stored choice, else the first address that
// is not the loopback, else the loopback's, else 127.0.0.1.
QString targetIP(const QString& storedInterface, const std::vector<LocalNetworkInterface>& interfaces);
// The "play" command's address under a prefix: "/orvelo/play", or "/play" without one.
QString prefixExample(const QString& prefix);
// "false|8017|orvelo": the receiver settings whose change reconfigures the receiver.
QString rxSnapshot(bool enabled, qint64 port, const QString& prefix);
// " · no audio" or " · in -42 dBFS" while capture runs without LTC; empty otherwise.
QString ltcLevelSuffix(bool capturing, bool receiving, double peakDB);

// "All interfaces", then "<pretty name> — <address>" for each interface.
std::vector<PickerEntry> interfacePickerEntries(const std::vector<LocalNetworkInterface>& interfaces);
// "None", each input device, and "(disconnected device)" for a stored device not listed.
std::vector<PickerEntry> ltcInputPickerEntries(const QList<AudioDevice>& devices, const QString& storedUID);
// The stored device's input channels; 2 when it is not listed; at least 1.
int ltcChannelCount(const QList<AudioDevice>& devices, const QString& storedUID);
// "Auto (loudest)", Input 1…N, and the stored channel when it lies above N.
std::vector<PickerEntry> ltcChannelPickerEntries(const QList<AudioDevice>& devices, const QString& storedUID,
                                                 qint64 storedChannel);

}  // namespace orvelo
