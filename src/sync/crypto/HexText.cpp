#include "sync/crypto/HexText.h"

namespace orvelo {

namespace {

// Only ASCII digits and letters count: QChar::isDigit would also take other scripts' digits.
int nibbleValue(QChar character) {
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9') return code - u'0';
    if (code >= u'a' && code <= u'f') return code - u'a' + 10;
    if (code >= u'A' && code <= u'F') return code - u'A' + 10;
    return -1;
}

}  // namespace

// Read in place: a copy of a secret's bytes would linger on the heap.
QString hexString(QByteArrayView bytes) {
    return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), bytes.size()).toHex());
}

std::optional<QByteArray> bytesFromHexString(QStringView text) {
    if (text.size() % 2 != 0) return std::nullopt;
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const int high = nibbleValue(text[2 * index]);
        const int low = nibbleValue(text[2 * index + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[index] = static_cast<char>(high << 4 | low);
    }
    return bytes;
}

}  // namespace orvelo
