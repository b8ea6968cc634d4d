#include "model/JsonParseCost.h"

namespace orvelo {
namespace {

// Measured on Qt 6 and rounded up (a show of 100,000 rows is told at 1.2 times what its
// parse takes, a text dense with one-value arrays at 1.5 times): each value, an object
// member's key included, and each object or array beside the values it holds.
constexpr qint64 kValueBytes = 32;
constexpr qint64 kContainerBytes = 192;
// A text is kept with a length before it; one with any character beyond ASCII takes two
// bytes a character.
constexpr qint64 kTextHeaderBytes = 16;

}  // namespace

qint64 jsonParseBytes(QByteArrayView json) {
    qint64 values = 1;
    qint64 containers = 0;
    qint64 textBytes = 0;
    bool inText = false;
    bool escaped = false;
    bool wide = false;
    qsizetype textStart = 0;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(json[at]);
        if (inText) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                const qint64 length = at - textStart;
                textBytes += kTextHeaderBytes + (wide ? 2 * length : length);
                inText = false;
            } else if (c >= 0x80) {
                wide = true;
            }
            continue;
        }
        switch (c) {
        case '"':
            inText = true;
            wide = false;
            textStart = at + 1;
            break;
        case '{':
        case '[':
            ++containers;
            ++values;
            break;
        case ',':
        case ':': ++values; break;
        default: break;
        }
    }
    return values * kValueBytes + containers * kContainerBytes + textBytes;
}

}  // namespace orvelo
