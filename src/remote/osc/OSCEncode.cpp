/*
 * Writes outgoing OSC messages as address, type tag and value, each padded on its own.
 */
#include "remote/osc/OSCEncode.h"

void appendOSCString(const QString& text, QByteArray& buffer) {
    const QByteArray bytes = text.toUtf8();
    // Four bytes give 8, so a NUL still follows the text.
    const qsizetype padded = (bytes.size() + 4) & ~qsizetype{3};
    buffer.append(bytes);
    buffer.append(padded - bytes.size(), '\0');
}

QByteArray oneStringMessage(const QString& address, const QString& value) {
    QByteArray message;
    appendOSCString(address, message);
    appendOSCString(QStringLiteral(",s"), message);
    appendOSCString(value, message);
    return message;
}
