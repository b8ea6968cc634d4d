#pragma once

#include <QByteArrayView>

namespace orvelo {

// The length of the well-formed UTF-8 sequence of a non-ASCII character that starts at `at`,
// or 0 (a stray continuation byte, overlong forms, surrogates and code points above U+10FFFF
// are not well formed).
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at);

}  // namespace orvelo
