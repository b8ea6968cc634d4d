/*
 * Turns decoded arguments into log text and into numbers. Both ways branch on the kind, which is
 * the index of the value held; asInt builds on asNumber and then checks the range.
 */
#include "remote/osc/OSCMessage.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

// The shortest text that reads back as the same value; a whole value keeps a ".0".
template <typename Floating>
QString floatingDisplay(Floating value) {
    // These come first because the digit test below would take neither for a number with a
    // fraction or exponent.
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    char buffer[64];
    // to_chars writes no terminating NUL, so the length comes from the returned pointer.
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 5 becomes 5.0 and so differs from an integer in the log; 0.5 and 1e+30 already show what
    // they are and stay.
    const bool allDigits = std::all_of(buffer, result.ptr, [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
    if (allDigits) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString display(const OSCArg& arg) {
    // The dereferences rely on Kind listing the variant's alternatives in the same order;
    // otherwise get would return null here.
    switch (arg.kind()) {
    case OSCArg::Kind::int32: return QString::number(*arg.get<std::int32_t>());
    case OSCArg::Kind::float32: return floatingDisplay(*arg.get<float>());
    case OSCArg::Kind::float64: return floatingDisplay(*arg.get<double>());
    case OSCArg::Kind::int64: return QString::number(*arg.get<std::int64_t>());
    // The quotes tell the text "1" from the number 1 and keep an empty string visible.
    case OSCArg::Kind::string: return u'"' + *arg.get<QString>() + u'"';
    case OSCArg::Kind::boolean: return *arg.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case OSCArg::Kind::null: return QStringLiteral("nil");
    case OSCArg::Kind::impulse: return QStringLiteral("impulse");
    }
    return {};
}

}  // namespace

std::optional<double> OSCArg::asNumber() const {
    switch (kind()) {
    case Kind::int32: return *get<std::int32_t>();
    case Kind::float32: return *get<float>();
    case Kind::float64: return *get<double>();
    case Kind::int64: return static_cast<double>(*get<std::int64_t>());
    case Kind::boolean: return *get<bool>() ? 1.0 : 0.0;
    case Kind::string:
    case Kind::null:
    case Kind::impulse: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int64_t> OSCArg::asInt() const {
    // For exactly these kinds asNumber gives none, so the dereference below needs this check
    // first.
    if (kind() == Kind::string || kind() == Kind::null || kind() == Kind::impulse) {
        return std::nullopt;
    }
    // Through a double, as the command table reads numbers; std::round rounds halves away from zero.
    const double rounded = std::round(*asNumber());
    // The largest 64-bit integer has no exact double, but 2^63 has. The upper bound is therefore
    // excluded, while -2^63 itself fits and passes.
    constexpr double kTwoToThe63 = 9223372036854775808.0;
    if (!std::isfinite(rounded) || rounded < -kTwoToThe63 || rounded >= kTwoToThe63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

QString OSCMessage::argsDisplay() const {
    QStringList pieces;
    pieces.reserve(static_cast<qsizetype>(args.size()));
    for (const OSCArg& arg : args) {
        pieces.append(display(arg));
    }
    return pieces.join(u' ');
}
