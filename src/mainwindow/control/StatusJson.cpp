/*
 * Builds compact JSON by appending to a single string. An object's members are visited through
 * sorted pointers, each written as an escaped key and a value according to its type, while an
 * array keeps its order. A number that cannot be written fails its append, and the object then
 * comes back empty rather than half written.
 */
#include "mainwindow/control/StatusJson.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace orvelo {

namespace {

void appendString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QString::asprintf("\\u%04x", static_cast<unsigned>(c.unicode()));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// The shortest text that reads back as the same double; -0 is written as 0.
bool appendNumber(QString& out, double value) {
    if (!std::isfinite(value)) return false;
    // Not a no-op: -0.0 compares equal to 0.0, so this drops the sign that to_chars would print.
    if (value == 0.0) value = 0.0;
    std::array<char, 32> digits{};
    // to_chars writes no terminator, so the length comes from end. The shortest form of a double
    // takes at most 24 characters, which fits the buffer.
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc()) return false;
    out += QLatin1String(digits.data(), end - digits.data());
    return true;
}

bool appendValue(QString& out, const StatusJsonValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) {
        appendString(out, *text);
        return true;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        out += QString::number(*integer);
        return true;
    }
    // Only a double is left here, and it is the one type whose append can fail.
    return appendNumber(out, std::get<double>(value));
}

}  // namespace

QString statusJsonObject(const StatusJsonMembers& members) {
    // The members stay where they are; only their order is sorted (moving variants about
    // trips GCC's uninitialised-use check).
    std::vector<const StatusJsonMembers::value_type*> sorted;
    sorted.reserve(members.size());
    for (const auto& member : members) sorted.push_back(&member);
    // Only keys are compared. Duplicate keys would both be written, in no guaranteed order.
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    QString out = QStringLiteral("{");
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        appendString(out, sorted[i]->first);
        out += QLatin1Char(':');
        if (!appendValue(out, sorted[i]->second)) return {};
    }
    out += QLatin1Char('}');
    return out;
}

QString statusJsonStringArray(const QStringList& strings) {
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < strings.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        appendString(out, strings[i]);
    }
    out += QLatin1Char(']');
    return out;
}

}  // namespace orvelo
