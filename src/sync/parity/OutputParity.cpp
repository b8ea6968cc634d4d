/*
 * Builds the output snapshot this machine reports, from its settings and the attached screens.
 * `localSnapshot` reads the settings, looks the chosen screen up through `LocalDisplay::selected`
 * and lets `forKind` set the kind and strip the screen's details where they do not belong. Nothing
 * is kept between calls, so the result is as current as the arguments.
 */
#include "sync/parity/OutputParity.h"

#include "settings/AppSettings.h"

namespace orvelo::OutputParity {
namespace {

const QString kDisplayKind = QStringLiteral("display");
const QLatin1String kDisplayPrefix("display:");

// Digits only: no sign, no spaces, nothing beyond 32 bits.
std::optional<quint32> displayNumber(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    for (const QChar character : text)
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) return std::nullopt;
    // The loop has already refused signs and spaces, which `toUInt` would accept, so `ok` is false
    // here just for overflow: 4294967295 passes, 4294967296 does not.
    bool ok = false;
    const uint number = text.toUInt(&ok);
    if (!ok) return std::nullopt;
    return quint32(number);
}

}  // namespace

std::optional<LocalDisplay> LocalDisplay::selected(const QString& selectedOutputStableID,
                                                   const std::vector<LocalDisplay>& all) {
    if (!selectedOutputStableID.startsWith(kDisplayPrefix)) return std::nullopt;
    // Numbers are compared, not texts, so "display:007" finds the screen with id 7, while
    // "display:" alone finds nothing.
    const auto id = displayNumber(QStringView(selectedOutputStableID).mid(kDisplayPrefix.size()));
    if (!id) return std::nullopt;
    for (const LocalDisplay& display : all)
        if (display.id == *id) return display;
    return std::nullopt;
}

SyncMessage::OutputSettingsSnapshot localSnapshot(const QString& kind, const AppSettings& settings,
                                                  const std::vector<LocalDisplay>& screens) {
    SyncMessage::OutputSettingsSnapshot snapshot;
    snapshot.mode =
        settings.outputMode.value() == AJAOutputMode::fixed ? QStringLiteral("fixed") : QStringLiteral("followSource");
    snapshot.format = rawValue(settings.defaultOutputFormat.value());
    snapshot.idle = rawValue(settings.idleContent.value());
    snapshot.keyFill = settings.keyFillEnabled.value();
    snapshot.keyFillExternal = settings.keyFillExternal.value();
    // Looked up whatever `kind` is; `forKind` below takes the name and size out again for the
    // other kinds.
    if (const auto display = LocalDisplay::selected(settings.selectedOutputStableID.value(), screens)) {
        snapshot.displayName = display->name;
        snapshot.displayPixels = display->pixels;
    }
    return forKind(std::move(snapshot), kind);
}

SyncMessage::OutputSettingsSnapshot forKind(SyncMessage::OutputSettingsSnapshot displaySnapshot, const QString& kind) {
    displaySnapshot.kind = kind;
    if (kind != kDisplayKind) {
        displaySnapshot.displayName.reset();
        displaySnapshot.displayPixels.reset();
    }
    return displaySnapshot;
}

}  // namespace orvelo::OutputParity
