#pragma once

// Texts into the fixed-size, zero-terminated text fields of the C interface's records.

#include <cstddef>
#include <string_view>

namespace orvelo::engine {

// Keeps printable ASCII only, at most capacity - 1 bytes, then a zero byte; a label
// with nothing printable becomes an em dash.
void copySanitizedLabel(std::string_view label, char* destination, size_t capacity);

// Copies raw bytes, cut to capacity - 1, then a zero byte.
void copyTruncated(std::string_view text, char* destination, size_t capacity);
// As copyTruncated, never cutting a UTF-8 character in two.
void copyWholeCharacters(std::string_view text, char* destination, size_t capacity);

}  // namespace orvelo::engine
