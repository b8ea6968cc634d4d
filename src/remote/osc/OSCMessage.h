#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// One decoded OSC argument. `kind()` follows the cases' order: int, float, double, int64,
// string, bool, null, impulse (named by their width where the C++ word is taken).
class OSCArg {
public:
    enum class Kind { int32, float32, float64, int64, string, boolean, null, impulse };
    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Impulse {
        bool operator==(const Impulse&) const = default;
    };

    explicit OSCArg(std::int32_t value) : value_(value) {}
    explicit OSCArg(float value) : value_(value) {}
    explicit OSCArg(double value) : value_(value) {}
    explicit OSCArg(std::int64_t value) : value_(value) {}
    explicit OSCArg(QString value) : value_(std::move(value)) {}
    explicit OSCArg(bool value) : value_(value) {}
    explicit OSCArg(Null value) : value_(value) {}
    explicit OSCArg(Impulse value) : value_(value) {}
    OSCArg(const char*) = delete;  // would silently become a bool

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    // The value as a whole number: integers as they are, booleans as 1 or 0, floating values
    // rounded half away from zero. None for text, null, impulse, and values that are not
    // finite or lie outside the 64-bit range.
    std::optional<std::int64_t> asInt() const;
    // The value as a double for the numeric kinds and booleans; none for the others.
    std::optional<double> asNumber() const;

    bool operator==(const OSCArg&) const = default;

private:
    std::variant<std::int32_t, float, double, std::int64_t, QString, bool, Null, Impulse> value_;
};

// One decoded OSC message: its address exactly as received and its arguments in tag order.
struct OSCMessage {
    QString address;
    std::vector<OSCArg> args;

    // The arguments as one line of text, separated by blanks, as the incoming log shows them.
    QString argsDisplay() const;

    bool operator==(const OSCMessage&) const = default;
};
