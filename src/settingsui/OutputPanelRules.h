#pragma once

// What the Output panel derives from the settings and the listed outputs, apart from its
// widgets: which output counts as selected, the pickers' entries, the formats offered, the
// rate a format runs at and the texts built from numbers and paths.

#include "settings/SettingsEnums.h"
#include "settingsui/OutputTarget.h"
#include "settingsui/PickerEntries.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace orvelo {

inline const QString kDisplayOutputPrefix = QStringLiteral("display:");
inline const QString kDeckLinkOutputPrefix = QStringLiteral("bmd:");

// The stored output; with none stored, the first AJA or DeckLink output (a display is
// never chosen implicitly); else empty.
QString resolvedOutputSelection(const QString& storedID, const QList<OutputTarget>& targets);
// A listed AJA or DeckLink output is selected.
bool isSDIDeviceSelected(const QString& resolved, const QList<OutputTarget>& targets);
// A listed external display is selected.
bool isExternalDisplayConnected(const QString& resolved, const QList<OutputTarget>& targets);
// A DeckLink identifier, listed or not.
bool isDeckLinkSelection(const QString& resolved);

// "AJA", "Blackmagic", "External Display".
QString vendorLabel(OutputTargetVendor vendor);
// The "Output to" entries: each output, then "(disconnected)" for a stored output not
// listed, then a placeholder tagged "" while nothing resolves, so that the picker always
// has an entry for its value.
std::vector<PickerEntry> outputPickerEntries(const QList<OutputTarget>& targets, const QString& storedID);

// The DeckLink connection bits set in a mask, in the order SDI, HDMI, Optical SDI,
// Component, Composite, S-Video, titled and tagged with their bit.
std::vector<PickerEntry> connectorEntries(qint64 connectionMask);
// The stored connector; with none stored (0), the first present one; else 0.
qint64 connectorSelection(qint64 storedConnector, const std::vector<PickerEntry>& connectors);

// Every format in declaration order; the 8K ones only for a DeckLink.
std::vector<AJAOutputFormat> formatChoices(bool deckLinkSelected);
// 23.976, 24, 25, 29.97, 30, 50, 59.94 or 60.
double frameRate(AJAOutputFormat format);

// "25 fps", "59.94 fps", or "unknown-rate" for 0 and below; always with a full stop.
QString refFpsLabel(double fps);
// The free-run confirmation's message for a held format and the reference's rate.
QString freeRunMessage(double referenceFps, AJAOutputFormat heldFormat);
// "No image selected", the path with "~" for the home folder, or the path as stored.
QString idleImageDisplayPath(const std::optional<QString>& path, const QString& homePath);

}  // namespace orvelo
