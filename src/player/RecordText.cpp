/*
 * Decodes a bounded character field into a QString, taking the whole capacity as text when no zero
 * byte is found.
 */
#include "player/RecordText.h"

#include <cstring>

namespace orvelo {

QString textFromField(const char* field, std::size_t capacity) {
    const void* terminator = std::memchr(field, '\0', capacity);
    const std::size_t length =
        terminator != nullptr ? std::size_t(static_cast<const char*>(terminator) - field) : capacity;
    return QString::fromUtf8(field, qsizetype(length));
}

}  // namespace orvelo
