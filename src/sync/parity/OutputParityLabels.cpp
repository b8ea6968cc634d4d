/*
 * Turns a snapshot into one line of text: `label` puts the result of `kindLabel` in front of the
 * mode and format.
 */
#include "sync/parity/OutputParity.h"

#include "settings/SettingsEnums.h"

namespace orvelo::OutputParity {

QString kindLabel(const QString& kind) {
    if (kind == QLatin1String("aja")) return QStringLiteral("AJA");
    if (kind == QLatin1String("bmd")) return QStringLiteral("DeckLink");
    if (kind == QLatin1String("display")) return QStringLiteral("External Display");
    if (kind.isEmpty() || kind == QLatin1String("none")) return QStringLiteral("No device");
    return kind;
}

QString label(const SyncMessage::OutputSettingsSnapshot& snapshot) {
    const auto known = fromRawValue<AJAOutputFormat>(snapshot.format);
    const QString format = known ? displayName(*known) : snapshot.format;
    // Any mode text other than "fixed" reads as Follow Source: kind "aja", mode "followSource" and
    // an unknown format "x" give "AJA · Follow Source · idle x".
    const QString mode = snapshot.mode == QLatin1String("fixed") ? QStringLiteral("Fixed ") + format
                                                                 : QStringLiteral("Follow Source · idle ") + format;
    return kindLabel(snapshot.kind) + QStringLiteral(" · ") + mode;
}

}  // namespace orvelo::OutputParity
