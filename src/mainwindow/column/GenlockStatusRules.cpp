/*
 * Picks the tones, texts and help of the genlock group from the status text and the mismatch flag.
 * The locked state is recognised by the "Locked:" prefix alone, so a change to that wording where
 * the text is made would drop both the green tone and the label.
 */
#include "mainwindow/column/GenlockStatusRules.h"

namespace orvelo {

GenlockStatusLook genlockStatusLook(const QString& statusText, bool mismatchesFixed, double genlockFramerate,
                                    double fixedRate) {
    const bool locked = statusText.startsWith(QLatin1String("Locked:"));
    GenlockStatusLook look;
    // A mismatch outranks a lock: the value turns orange even when the text says locked, and the
    // label is still split off below.
    look.valueTone = mismatchesFixed ? Tone::orange : locked ? Tone::green : Tone::secondary;
    look.iconTone = mismatchesFixed ? Tone::orange : Tone::secondary;
    if (locked) {
        // "Locked: 1080p25" becomes the label "Locked" and the value "1080p25".
        const qsizetype colon = statusText.indexOf(QLatin1Char(':'));
        look.label = statusText.left(colon);
        look.value = statusText.mid(colon + 1).trimmed();
    } else {
        look.value = statusText;
    }
    look.help =
        mismatchesFixed
            ? QStringLiteral(
                  "Genlock rate (%1) doesn't match the fixed output rate (%2). The card will free-run "
                  "instead of locking — downstream gear that expects sync may drift.")
                  .arg(QString::asprintf("%.2f", genlockFramerate), QString::asprintf("%.2f", fixedRate))
            : QStringLiteral("Reference / genlock state. Reads the AJA device's reference register every second.");
    return look;
}

}  // namespace orvelo
