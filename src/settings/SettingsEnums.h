#pragma once

// The enumerated settings. Each case has a case-sensitive text raw value: that text is what
// the user defaults store, what project documents carry and what a Backup receives.

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace orvelo {

enum class UIFontScale { x1, x1_25 };
enum class ProjectOpenMode { off, specific, mostRecent };
enum class AJAOutputFormat {
    hd1080p2398,
    hd1080p24,
    hd1080p25,
    hd1080p2997,
    hd1080p30,
    hd1080p50,
    hd1080p5994,
    hd1080p60,
    uhd2160p2398,
    uhd2160p24,
    uhd2160p25,
    uhd2160p2997,
    uhd2160p30,
    uhd2160p50,
    uhd2160p5994,
    uhd2160p60,
    uhd4320p2398,
    uhd4320p24,
    uhd4320p25,
    uhd4320p2997,
    uhd4320p30,
    uhd4320p50,
    uhd4320p5994,
    uhd4320p60,
};
enum class AJAOutputMode { followSource, fixed };
enum class AJAIdleContent { black, text, image };
enum class OSCTimecodeFormat { hhmmss, mmss, frames, seconds };
enum class OSCSendRate { perFrame, hz10, hz30, hz60, hz120 };

// Cases in declaration order with their raw values; one specialisation per enumeration.
template <typename E>
struct EnumCases;

#define ORVELO_ENUM_CASES(E, N)                                           \
    template <>                                                           \
    struct EnumCases<E> {                                                 \
        static const std::array<std::pair<E, std::string_view>, N> table; \
    }

ORVELO_ENUM_CASES(UIFontScale, 2);
ORVELO_ENUM_CASES(ProjectOpenMode, 3);
ORVELO_ENUM_CASES(AJAOutputFormat, 24);
ORVELO_ENUM_CASES(AJAOutputMode, 2);
ORVELO_ENUM_CASES(AJAIdleContent, 3);
ORVELO_ENUM_CASES(OSCTimecodeFormat, 4);
ORVELO_ENUM_CASES(OSCSendRate, 5);
#undef ORVELO_ENUM_CASES

template <typename E>
QString rawValue(E value) {
    for (const auto& [candidate, raw] : EnumCases<E>::table)
        if (candidate == value) return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    return {};
}

// The case whose raw value equals the text exactly, or nothing.
template <typename E>
std::optional<E> fromRawValue(const QString& text) {
    for (const auto& [candidate, raw] : EnumCases<E>::table)
        if (text == QLatin1String(raw.data(), qsizetype(raw.size()))) return candidate;
    return std::nullopt;
}

template <typename E>
std::vector<E> allCases() {
    std::vector<E> cases;
    for (const auto& entry : EnumCases<E>::table) cases.push_back(entry.first);
    return cases;
}

template <typename E>
QJsonValue toJson(E value) {
    return rawValue(value);
}

// Decoding fails (nothing) unless the value is a string holding one of the raw values.
template <typename E>
std::optional<E> fromJson(const QJsonValue& json) {
    if (!json.isString()) return std::nullopt;
    return fromRawValue<E>(json.toString());
}

// Menu and status text of an output format, e.g. "UHD 2160p 29.97".
QString displayName(AJAOutputFormat format);

}  // namespace orvelo
