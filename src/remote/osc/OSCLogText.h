#pragma once

#include <QString>

// Text from the network made safe to show on one line of the incoming log: control and
// format characters (newlines, bidi overrides, zero-width marks) and lone surrogates are
// written as escapes, and the result is cut to `maxLength` characters, the last of them "…".
QString oscLogText(const QString& text, qsizetype maxLength);
