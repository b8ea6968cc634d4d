/*
 * Formats a pairing code for display, checking only its length, not its characters.
 */
#include "syncui/PairingCodeText.h"

namespace orvelo {

QString groupedPairingCode(const QString& code) {
    if (code.size() != 6) return code;
    return code.left(3) + QLatin1Char(' ') + code.mid(3);
}

}  // namespace orvelo
