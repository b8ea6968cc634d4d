/*
 * Maps each selectable frame rate to its name string, label, exact fraction, timecode base and
 * frame length. The lookups go through find() into kRates, where `original` has no row: each
 * function turns the missing row into its own answer, such as an empty optional, false or an empty
 * tag. A new rate therefore needs an entry in both tables, whose sizes are written out.
 */
#include "tools/transcode/TranscodeFrameRate.h"

#include <algorithm>

namespace orvelo {

using namespace std::string_view_literals;

const std::array<std::pair<TranscodeFrameRate, std::string_view>, 9> EnumCases<TranscodeFrameRate>::table{{
    {TranscodeFrameRate::original, "original"sv},
    {TranscodeFrameRate::fps23976, "fps23976"sv},
    {TranscodeFrameRate::fps24, "fps24"sv},
    {TranscodeFrameRate::fps25, "fps25"sv},
    {TranscodeFrameRate::fps2997, "fps2997"sv},
    {TranscodeFrameRate::fps30, "fps30"sv},
    {TranscodeFrameRate::fps50, "fps50"sv},
    {TranscodeFrameRate::fps5994, "fps5994"sv},
    {TranscodeFrameRate::fps60, "fps60"sv},
}};

namespace {

// A rate of its own: frames per second as rateNumerator / rateDenominator, the whole frames
// per timecode second, and one frame in 1/60000 s as the rate's tables round it.
struct Rate {
    TranscodeFrameRate rate;
    std::string_view display;
    std::int32_t rateNumerator;
    std::int32_t rateDenominator;
    std::uint32_t quanta;
    std::int64_t durationIn60000ths;
    bool dropFrameCapable;
};

constexpr std::array<Rate, 8> kRates{{
    {TranscodeFrameRate::fps23976, "23.976", 24000, 1001, 24, 2502, false},
    {TranscodeFrameRate::fps24, "24", 24, 1, 24, 2500, false},
    {TranscodeFrameRate::fps25, "25", 25, 1, 25, 2400, false},
    {TranscodeFrameRate::fps2997, "29.97", 30000, 1001, 30, 2002, true},
    {TranscodeFrameRate::fps30, "30", 30, 1, 30, 2000, false},
    {TranscodeFrameRate::fps50, "50", 50, 1, 50, 1200, false},
    {TranscodeFrameRate::fps5994, "59.94", 60000, 1001, 60, 1001, true},
    {TranscodeFrameRate::fps60, "60", 60, 1, 60, 1000, false},
}};

const Rate* find(TranscodeFrameRate rate) {
    const auto it = std::find_if(kRates.begin(), kRates.end(), [rate](const Rate& row) { return row.rate == rate; });
    // Points into static storage, so callers may hold the row; null stands for a rate without one.
    return it == kRates.end() ? nullptr : &*it;
}

QString text(std::string_view view) { return QString::fromLatin1(view.data(), qsizetype(view.size())); }

}  // namespace

QString displayText(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    return row ? text(row->display) : QStringLiteral("Keep original");
}

std::optional<double> nominalRate(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    if (!row) return std::nullopt;
    return double(row->rateNumerator) / double(row->rateDenominator);
}

std::optional<MediaTime> frameDuration(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    if (!row) return std::nullopt;
    // For 23.976 this is half a unit short of the true frame, which adds up to 0.2 s over 24000
    // frames; exactFrameDuration() has no such drift.
    return MediaTime{row->durationIn60000ths, 60000};
}

std::optional<MediaTime> exactFrameDuration(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    if (!row) return std::nullopt;
    // A frame's length is the inverse of the rate, hence the swapped order: 24000/1001 frames per
    // second gives 1001/24000 s.
    return MediaTime{row->rateDenominator, row->rateNumerator};
}

std::optional<std::uint32_t> timecodeRate(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    if (!row) return std::nullopt;
    return row->quanta;
}

bool dropFrameCapable(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    return row && row->dropFrameCapable;
}

QString rateTag(TranscodeFrameRate rate) {
    const Rate* row = find(rate);
    // The label without its dot, so 29.97 gives 2997; an empty tag makes
    // transcodeDestinationCandidate() leave that part of the name out.
    return row ? text(row->display).remove(QLatin1Char('.')) : QString();
}

}  // namespace orvelo
