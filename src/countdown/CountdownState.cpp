#include "countdown/CountdownState.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvelo {

namespace {

constexpr std::array<std::pair<CountdownColor, const char*>, 7> kColorNames{{
    {CountdownColor::white, "white"},
    {CountdownColor::yellow, "yellow"},
    {CountdownColor::orange, "orange"},
    {CountdownColor::red, "red"},
    {CountdownColor::green, "green"},
    {CountdownColor::blue, "blue"},
    {CountdownColor::gray, "gray"},
}};

}  // namespace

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
        return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                                 static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
    case CountdownFormat::mmss:
        return QString::asprintf("%02lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    case CountdownFormat::seconds: return QString::number(s);
    }
    return {};
}

std::optional<CountdownColor> countdownColorNamed(const QString& rawValue) {
    for (const auto& [color, name] : kColorNames)
        if (rawValue == QLatin1String(name)) return color;
    return std::nullopt;
}

}  // namespace orvelo
