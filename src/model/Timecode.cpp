#include "model/Timecode.h"

#include "core/SaturatingMath.h"
#include "core/StrictInteger.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvelo::Timecode {
namespace {

constexpr double kDropFactor = 0.066666;
constexpr int kSmartDigits = 8;

// Rates are a clip's measured rate or 30. A rate of 0 or below behaves as 1 frame per
// second without drops; one that is not finite or beyond any real video rate is treated
// the same way so that rounding stays defined.
double saneRate(double frameRate) {
    constexpr double kHighestRate = 1.0e6;
    if (!std::isfinite(frameRate) || frameRate <= 0.0 || frameRate > kHighestRate) return 0.0;
    return frameRate;
}

std::int64_t roundAway(double value) { return std::llround(value); }

QString twoDigits(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString joinFields(std::int64_t frames, std::int64_t fps, QChar frameSeparator) {
    const std::int64_t seconds = frames / fps;
    return twoDigits(seconds / 3600) + u':' + twoDigits((seconds / 60) % 60) + u':' + twoDigits(seconds % 60) +
           frameSeparator + twoDigits(frames % fps);
}

// Converts a frame count to the label count of the drop-frame rule, or nothing when the
// rate is too low to have a ten-minute cycle (a probe can report rate 0).
std::optional<std::int64_t> dropFrameLabel(std::int64_t frame, double rate) {
    const std::int64_t drop = dropCount(rate);
    const std::int64_t framesPer10Minutes = roundAway(rate * 60 * 10);
    const std::int64_t framesPerMinute = frameBase(rate) * 60 - drop;
    if (framesPer10Minutes <= 0 || framesPerMinute <= 0) return std::nullopt;
    const std::int64_t tens = frame / framesPer10Minutes;
    const std::int64_t rest = frame % framesPer10Minutes;
    std::int64_t label = saturating::add(frame, saturating::mul(9 * drop, tens));
    if (rest > drop) label = saturating::add(label, drop * ((rest - drop) / framesPerMinute));
    return label;
}

// Reads one typed pair; a pair holding a non-ASCII numeral counts as 0.
std::int64_t readPair(const std::u32string& digits, std::size_t offset) {
    std::int64_t value = 0;
    for (std::size_t i = offset; i < offset + 2; ++i) {
        if (digits[i] < U'0' || digits[i] > U'9') return 0;
        value = value * 10 + (digits[i] - U'0');
    }
    return value;
}

}  // namespace

std::int64_t frameBase(double frameRate) { return std::max<std::int64_t>(roundAway(saneRate(frameRate)), 1); }

std::int64_t dropCount(double frameRate) { return roundAway(saneRate(frameRate) * kDropFactor); }

QString format(std::int64_t frame, double frameRate, bool dropFrame) {
    const double rate = saneRate(frameRate);
    const std::int64_t fps = frameBase(rate);
    frame = std::max<std::int64_t>(frame, 0);
    if (dropFrame) {
        if (const auto label = dropFrameLabel(frame, rate)) return joinFields(*label, fps, u';');
    }
    return joinFields(frame, fps, u':');
}

bool isDropFrameRate(double frameRate) {
    const double rate = saneRate(frameRate);
    const std::int64_t nominal = roundAway(rate);
    if (nominal <= 0) return false;
    if (std::abs(rate - static_cast<double>(nominal) * 1000.0 / 1001.0) >= 0.005) return false;
    return nominal % 30 == 0;
}

std::optional<std::int64_t> parse(const QString& text, double frameRate, bool dropFrame) {
    QString colons = text;
    colons.replace(u';', u':');
    QList<std::int64_t> fields;
    for (const QString& piece : colons.split(u':', Qt::SkipEmptyParts)) {
        if (const auto value = parseStrictInteger(piece)) fields.append(*value);
    }
    if (fields.size() != 4) return std::nullopt;
    for (auto& field : fields) field = std::max<std::int64_t>(field, 0);
    const auto [hours, minutes, seconds, frames] = std::tuple(fields[0], fields[1], fields[2], fields[3]);

    using namespace saturating;
    const double rate = saneRate(frameRate);
    const std::int64_t totalSeconds = add(add(mul(hours, 3600), mul(minutes, 60)), seconds);
    const std::int64_t base = add(mul(totalSeconds, frameBase(rate)), frames);
    if (!dropFrame) return base;
    const std::int64_t totalMinutes = add(mul(60, hours), minutes);
    const std::int64_t dropped = mul(dropCount(rate), totalMinutes - totalMinutes / 10);
    return std::max<std::int64_t>(0, base - dropped);
}

SmartParseResult smartParse(const QString& digits, double frameRate, bool dropFrame) {
    std::u32string kept;
    for (const char32_t c : digits.toUcs4()) {
        if (QChar::isNumber(c)) kept.push_back(c);
    }
    if (kept.size() > kSmartDigits) kept.erase(0, kept.size() - kSmartDigits);
    kept.insert(0, kSmartDigits - kept.size(), U'0');

    const std::int64_t fps = frameBase(frameRate);
    const std::int64_t hours = readPair(kept, 0);
    const std::int64_t minutes = std::min<std::int64_t>(readPair(kept, 2), 59);
    const std::int64_t seconds = std::min<std::int64_t>(readPair(kept, 4), 59);
    std::int64_t frames = std::min(readPair(kept, 6), fps - 1);
    // Lifts a label the drop-frame rule skips to the first label that exists.
    if (dropFrame && seconds == 0 && minutes % 10 != 0) frames = std::max(frames, dropCount(frameRate));

    const QString typed =
        twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds) + u':' + twoDigits(frames);
    const std::int64_t frame = parse(typed, frameRate, dropFrame).value_or(0);
    return {format(frame, frameRate, dropFrame), frame};
}

}  // namespace orvelo::Timecode
