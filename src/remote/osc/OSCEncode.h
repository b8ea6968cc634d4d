#pragma once

#include <QByteArray>
#include <QString>

// Appends one OSC string: the UTF-8 bytes, a NUL, and NULs up to a multiple of 4 counted on
// this piece alone, so that a buffer built only of such pieces stays 4-aligned.
void appendOSCString(const QString& text, QByteArray& buffer);

// The only kind of message the program sends: an address and one string argument.
QByteArray oneStringMessage(const QString& address, const QString& value);
