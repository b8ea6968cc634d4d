/*
 * Converts countdown formats and colours between their enum values, the texts that settings store,
 * and what is shown. One table row holds a colour's name, components and CSS text, so name lookup,
 * QColor and CSS text all draw on the same entry. The functions keep no state. Each raw-value
 * function is the inverse of the matching named lookup, so a text changed in one has to change in
 * the other.
 */
#include "countdown/CountdownState.h"

#include <algorithm>
#include <array>

namespace orvelo {

namespace {

struct ColorEntry {
    CountdownColor color;
    const char* name;
    double red;
    double green;
    double blue;
    const char* css;
};

// The CSS texts are the components rounded to bytes.
constexpr std::array<ColorEntry, 7> kColors{{
    {CountdownColor::white, "white", 1.0, 1.0, 1.0, "#ffffff"},
    {CountdownColor::yellow, "yellow", 1.0, 0.84, 0.2, "#ffd633"},
    {CountdownColor::orange, "orange", 1.0, 0.58, 0.1, "#ff941a"},
    {CountdownColor::red, "red", 1.0, 0.23, 0.19, "#ff3b30"},
    {CountdownColor::green, "green", 0.2, 0.85, 0.35, "#33d959"},
    {CountdownColor::blue, "blue", 0.25, 0.6, 1.0, "#4099ff"},
    {CountdownColor::gray, "gray", 0.62, 0.62, 0.62, "#9e9e9e"},
}};

// Checked at compile time: a row out of place would make entryOf return another colour's values.
// The loop walks the rows only, so a new enumerator needs its own row as well.
constexpr bool colorsInDeclaredOrder() {
    for (std::size_t i = 0; i < kColors.size(); ++i)
        if (static_cast<std::size_t>(kColors[i].color) != i) return false;
    return true;
}
static_assert(colorsInDeclaredOrder(), "kColors is indexed by CountdownColor");

// Indexes without a bounds check, so the value must be a declared enumerator.
const ColorEntry& entryOf(CountdownColor color) { return kColors[static_cast<std::size_t>(color)]; }

}  // namespace

// The match is exact and case-sensitive: "MMSS" gives none.
std::optional<CountdownFormat> countdownFormatNamed(const QString& rawValue) {
    if (rawValue == QLatin1String("hhmmss")) return CountdownFormat::hhmmss;
    if (rawValue == QLatin1String("mmss")) return CountdownFormat::mmss;
    if (rawValue == QLatin1String("seconds")) return CountdownFormat::seconds;
    return std::nullopt;
}

QString countdownText(CountdownFormat format, std::int64_t seconds) {
    const std::int64_t s = std::max<std::int64_t>(seconds, 0);
    switch (format) {
    case CountdownFormat::hhmmss:
        // 3725 seconds gives 3725 / 3600 = 1, (3725 / 60) % 60 = 2 and 3725 % 60 = 5, so
        // "01:02:05"; mmss gives "62:05". The casts make the arguments match %lld where
        // std::int64_t is another type.
        return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                                 static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
    case CountdownFormat::mmss:
        return QString::asprintf("%02lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    case CountdownFormat::seconds: return QString::number(s);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<CountdownColor> countdownColorNamed(const QString& rawValue) {
    for (const ColorEntry& entry : kColors)
        if (rawValue == QLatin1String(entry.name)) return entry.color;
    return std::nullopt;
}

QString countdownFormatRawValue(CountdownFormat format) {
    switch (format) {
    case CountdownFormat::hhmmss: return QStringLiteral("hhmmss");
    case CountdownFormat::mmss: return QStringLiteral("mmss");
    case CountdownFormat::seconds: return QStringLiteral("seconds");
    }
    return {};
}

QString countdownColorRawValue(CountdownColor color) { return QLatin1String(entryOf(color).name); }

QColor countdownColorValue(CountdownColor color) {
    const ColorEntry& entry = entryOf(color);
    return QColor::fromRgbF(static_cast<float>(entry.red), static_cast<float>(entry.green),
                            static_cast<float>(entry.blue));
}

QString countdownColorCss(CountdownColor color) { return QLatin1String(entryOf(color).css); }

}  // namespace orvelo
