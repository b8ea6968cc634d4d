/*
 * Pure functions that turn the stored identifiers and the current output list into what the panel
 * displays. The resolved selection comes first: the section tests take it as their input, and the
 * output picker uses it to decide whether a placeholder is needed. A stored choice wins over the
 * device list even when the device is absent, so unplugging hardware does not change the
 * selection. Nothing is kept between calls.
 */
#include "settingsui/OutputPanelRules.h"

#include "settingsui/HomeRelativePath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvelo {
namespace {

// The pointer refers into the caller's list and is valid only as long as that list is neither
// changed nor destroyed. The callers here only test it for null.
const OutputTarget* findTarget(const QString& stableID, const QList<OutputTarget>& targets) {
    const auto found = std::find_if(targets.begin(), targets.end(),
                                    [&](const OutputTarget& target) { return target.stableID == stableID; });
    return found == targets.end() ? nullptr : &*found;
}

struct ConnectorName {
    qint64 bit;
    const char* title;
};
// Each bit is a separate power of two, so a mask can be tested entry by entry. The order also
// decides the default, since connectorSelection() falls back to the first entry.
constexpr std::array<ConnectorName, 6> kConnectors{
    {{1, "SDI"}, {2, "HDMI"}, {4, "Optical SDI"}, {8, "Component"}, {16, "Composite"}, {32, "S-Video"}}};

// The rates of each family of eight formats, by position.
constexpr std::array<double, 8> kFamilyRates{23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0};

}  // namespace

QString resolvedOutputSelection(const QString& storedID, const QList<OutputTarget>& targets) {
    if (!storedID.isEmpty()) return storedID;
    for (const OutputTarget& target : targets)
        if (target.vendor != OutputTargetVendor::externalDisplay) return target.stableID;
    return {};
}

// Anything without the display prefix counts as an SDI device, so a new kind of output with a
// prefix of its own would be taken for one.
bool isSDIDeviceSelected(const QString& resolved, const QList<OutputTarget>& targets) {
    return !resolved.isEmpty() && !resolved.startsWith(kDisplayOutputPrefix) && findTarget(resolved, targets);
}

bool isExternalDisplayConnected(const QString& resolved, const QList<OutputTarget>& targets) {
    return resolved.startsWith(kDisplayOutputPrefix) && findTarget(resolved, targets);
}

bool isDeckLinkSelection(const QString& resolved) { return resolved.startsWith(kDeckLinkOutputPrefix); }

QString vendorLabel(OutputTargetVendor vendor) {
    switch (vendor) {
    case OutputTargetVendor::aja: return QStringLiteral("AJA");
    case OutputTargetVendor::blackmagic: return QStringLiteral("Blackmagic");
    case OutputTargetVendor::externalDisplay: return QStringLiteral("External Display");
    }
    // Reached only by a value outside the enumerators, which gives an empty label.
    return {};
}

std::vector<PickerEntry> outputPickerEntries(const QList<OutputTarget>& targets, const QString& storedID) {
    std::vector<PickerEntry> entries;
    for (const OutputTarget& target : targets)
        entries.push_back({target.name + QStringLiteral(" — ") + vendorLabel(target.vendor), target.stableID});
    // This entry and the placeholder below exclude each other, because a stored ID always resolves
    // to itself. With only a display listed and nothing stored, the list is that display followed
    // by "Select an output…".
    if (!storedID.isEmpty() && !findTarget(storedID, targets))
        entries.push_back({QStringLiteral("(disconnected)"), storedID});
    if (resolvedOutputSelection(storedID, targets).isEmpty())
        entries.push_back(
            {targets.isEmpty() ? QStringLiteral("No output device connected") : QStringLiteral("Select an output…"),
             QString()});
    return entries;
}

// A mask of 5 (1 + 4) gives SDI and Optical SDI. Bits not in the table are ignored.
std::vector<PickerEntry> connectorEntries(qint64 connectionMask) {
    std::vector<PickerEntry> entries;
    for (const ConnectorName& connector : kConnectors)
        if (connectionMask & connector.bit) entries.push_back({QString::fromLatin1(connector.title), connector.bit});
    return entries;
}

// The stored bit is returned without checking that the device has that connector.
qint64 connectorSelection(qint64 storedConnector, const std::vector<PickerEntry>& connectors) {
    if (storedConnector != 0) return storedConnector;
    return connectors.empty() ? 0 : connectors.front().value.toLongLong();
}

std::vector<AJAOutputFormat> formatChoices(bool deckLinkSelected) {
    std::vector<AJAOutputFormat> formats;
    // The 8K formats are recognised by their raw value's prefix, so a new 8K format must keep that
    // prefix to be withheld from other devices.
    for (AJAOutputFormat format : allCases<AJAOutputFormat>())
        if (deckLinkSelected || !rawValue(format).startsWith(QStringLiteral("uhd4320"))) formats.push_back(format);
    return formats;
}

// Relies on the enum running from 0 in blocks of eight, each in the order of kFamilyRates. Value
// 12 gives 12 % 8 = 4, hence 30.0; a format inserted mid-block would shift the rates of those
// after it.
double frameRate(AJAOutputFormat format) { return kFamilyRates[std::size_t(format) % kFamilyRates.size()]; }

// The negated comparison also catches NaN, which a test for fps <= 0 would let through. Whole
// rates lose their decimals and others are rounded to two, so 23.976 reads "23.98 fps".
QString refFpsLabel(double fps) {
    if (!(fps > 0)) return QStringLiteral("unknown-rate");
    // asprintf formats in the C locale: a full stop whatever the operator's language.
    return fps == std::round(fps) ? QString::asprintf("%.0f fps", fps) : QString::asprintf("%.2f fps", fps);
}

// A reference rate of 0 still gives a readable sentence, with "unknown-rate family" in the
// brackets.
QString freeRunMessage(double referenceFps, AJAOutputFormat heldFormat) {
    return QStringLiteral("A genlock reference (") + refFpsLabel(referenceFps) +
           QStringLiteral(" family) is connected, but ") + displayName(heldFormat) +
           QStringLiteral(
               " runs in a different clock family and can't lock to it. If you proceed, the device will "
               "free-run at this format — not synced to house reference.");
}

QString idleImageDisplayPath(const std::optional<QString>& path, const QString& homePath) {
    return homeRelativePath(path, homePath, QStringLiteral("No image selected"));
}

}  // namespace orvelo
