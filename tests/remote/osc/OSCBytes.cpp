/*
 * Appends values to one buffer in call order, with every method returning the object so that calls
 * chain. Numbers are written big-endian, as OSC requires, whatever the host's byte order.
 */
#include "OSCBytes.h"

#include <bit>

namespace {

// Highest byte first: for four bytes the shift runs 24, 16, 8, 0. Callers cast to an unsigned
// type, so no sign bits are shifted in.
template <typename Unsigned>
void appendBigEndian(QByteArray& data, Unsigned value) {
    for (int shift = static_cast<int>(sizeof(Unsigned) * 8) - 8; shift >= 0; shift -= 8) {
        data.append(static_cast<char>((value >> shift) & 0xff));
    }
}

}  // namespace

OSCBytes& OSCBytes::string(std::string_view text) {
    data_.append(text.data(), static_cast<qsizetype>(text.size()));
    // Adds one to four zeros, never none: 7 characters get 1, while 8 get 4, so the terminator is
    // present even at a full multiple.
    data_.append(static_cast<qsizetype>(4 - text.size() % 4), '\0');
    return *this;
}

OSCBytes& OSCBytes::raw(std::string_view bytes) {
    data_.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return *this;
}

OSCBytes& OSCBytes::bytes(std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t value : values) {
        data_.append(static_cast<char>(value));
    }
    return *this;
}

OSCBytes& OSCBytes::int32(std::int32_t value) {
    appendBigEndian(data_, static_cast<std::uint32_t>(value));
    return *this;
}

OSCBytes& OSCBytes::float32(float value) {
    appendBigEndian(data_, std::bit_cast<std::uint32_t>(value));
    return *this;
}

OSCBytes& OSCBytes::float64(double value) {
    appendBigEndian(data_, std::bit_cast<std::uint64_t>(value));
    return *this;
}

OSCBytes& OSCBytes::int64(std::int64_t value) {
    appendBigEndian(data_, static_cast<std::uint64_t>(value));
    return *this;
}

OSCBytes& OSCBytes::bundleHeader() { return string("#bundle").int64(1); }

OSCBytes& OSCBytes::element(const OSCBytes& content) {
    // The size counts the content alone, without these four bytes.
    int32(static_cast<std::int32_t>(content.data().size()));
    data_.append(content.data());
    return *this;
}
