#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// Builds OSC datagrams byte by byte, including malformed ones, for the codec's tests.
class OSCBytes {
public:
    // The text, a NUL and padding to 4 (a well-formed OSC string).
    OSCBytes& string(std::string_view text);
    // Raw bytes as they stand, no NUL or padding added.
    OSCBytes& raw(std::string_view bytes);
    OSCBytes& bytes(std::initializer_list<std::uint8_t> values);
    OSCBytes& int32(std::int32_t value);
    OSCBytes& float32(float value);
    OSCBytes& float64(double value);
    OSCBytes& int64(std::int64_t value);
    // "#bundle" and a time tag of "immediately".
    OSCBytes& bundleHeader();
    // A size field followed by the element's bytes.
    OSCBytes& element(const OSCBytes& content);

    const QByteArray& data() const { return data_; }
    std::span<const std::byte> span() const {
        return {reinterpret_cast<const std::byte*>(data_.constData()), static_cast<std::size_t>(data_.size())};
    }

private:
    QByteArray data_;
};

inline std::span<const std::byte> asBytes(const QByteArray& data) {
    return {reinterpret_cast<const std::byte*>(data.constData()), static_cast<std::size_t>(data.size())};
}
