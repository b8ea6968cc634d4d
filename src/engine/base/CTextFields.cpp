/*
 * Fills fixed-size text fields, cutting what does not fit and ending each with a zero byte. A null
 * destination or a capacity of 0 writes nothing; a capacity of 1 leaves an empty string.
 */
#include "engine/base/CTextFields.h"

#include <algorithm>
#include <cstring>

namespace orvelo::engine {

namespace {

constexpr std::string_view kEmDash = "\xE2\x80\x94";

}  // namespace

void copySanitizedLabel(std::string_view label, char* destination, size_t capacity) {
    if (destination == nullptr || capacity == 0) return;
    size_t kept = 0;
    for (const char byte : label) {
        if (kept + 1 >= capacity) break;
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value <= 0x7E) destination[kept++] = byte;
    }
    // The dash takes three bytes plus the zero, so a field smaller than 4 is left empty instead of
    // holding part of it.
    if (kept == 0 && capacity > kEmDash.size()) {
        std::memcpy(destination, kEmDash.data(), kEmDash.size());
        kept = kEmDash.size();
    }
    destination[kept] = '\0';
}

void copyTruncated(std::string_view text, char* destination, size_t capacity) {
    if (destination == nullptr || capacity == 0) return;
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

void copyWholeCharacters(std::string_view text, char* destination, size_t capacity) {
    if (destination == nullptr || capacity == 0) return;
    size_t length = std::min(text.size(), capacity - 1);
    // A byte 10xxxxxx continues a character: the cut moves back to where that character began.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

}  // namespace orvelo::engine
