/*
 * Reduces the engine's genlock text to the short form sent to the peer, matching exact,
 * case-sensitive wording; text it does not recognise gives "n/a".
 */
#include "mainwindow/window/GenlockSyncText.h"

namespace orvelo {

QString genlockSyncText(const std::optional<QString>& engineText) {
    const QString unknown = QStringLiteral("n/a");
    if (!engineText || engineText->isEmpty() || *engineText == QStringLiteral("—") ||
        *engineText == QStringLiteral("Unknown"))
        return unknown;
    const QString& text = *engineText;
    if (text.startsWith(QStringLiteral("Locked:"))) {
        // The engine writes "Locked: <format> @ <reference>"; the peer wants the reference.
        const qsizetype separator = text.indexOf(QStringLiteral(" @ "));
        // In "Locked: A @ B" the separator is at 9, so mid(12) gives "locked:B"; without a
        // separator the result is plain "locked".
        return separator < 0 ? QStringLiteral("locked") : QStringLiteral("locked:") + text.mid(separator + 3);
    }
    if (text.startsWith(QStringLiteral("Freerun")) || text.contains(QStringLiteral("No signal")))
        return QStringLiteral("unlocked");
    return unknown;
}

}  // namespace orvelo
