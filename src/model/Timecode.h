#pragma once

// SMPTE timecode text and frame counts, drop-frame included, and the reading of what an
// operator types into a timecode field. Stateless and safe on any thread.

#include <QString>

#include <cstdint>
#include <optional>

namespace orvelo::Timecode {

struct SmartParseResult {
    QString formatted;
    std::int64_t frame = 0;
};

// The integer frame base of a rate: round(rate) with halves away from zero, at least 1.
std::int64_t frameBase(double frameRate);
// The labels skipped per minute by the drop-frame rule: round(rate × 0.066666).
std::int64_t dropCount(double frameRate);

QString format(std::int64_t frame, double frameRate, bool dropFrame);
bool isDropFrameRate(double frameRate);
// Nothing unless the text holds exactly four integer fields.
std::optional<std::int64_t> parse(const QString& text, double frameRate, bool dropFrame);
SmartParseResult smartParse(const QString& digits, double frameRate, bool dropFrame);

}  // namespace orvelo::Timecode
