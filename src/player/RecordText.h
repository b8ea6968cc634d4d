#pragma once

// Texts of the C interface's fixed-size records: UTF-8 up to the terminating zero, and
// never past the array's end, so a record without a terminator cannot be over-read.

#include <QString>

#include <cstddef>

namespace orvelo {

QString textFromField(const char* field, std::size_t capacity);

template <std::size_t Capacity>
QString textFromRecord(const char (&field)[Capacity]) {
    return textFromField(field, Capacity);
}

}  // namespace orvelo
