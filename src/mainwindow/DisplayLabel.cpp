#include "mainwindow/DisplayLabel.h"

namespace orvelo {

QString displayLabel(const QString& text, const QString& fallback) {
    QString printable;
    printable.reserve(text.size());
    for (const QChar character : text) {
        if (character.unicode() >= 0x20 && character.unicode() <= 0x7E) printable.append(character);
    }
    // Only spaces are left to trim: every other white space was dropped above.
    printable = printable.trimmed();
    return printable.isEmpty() ? fallback : printable;
}

}  // namespace orvelo
