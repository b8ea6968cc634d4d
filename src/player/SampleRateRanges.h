#pragma once

// The sample rates a sound device takes, as single rates and as ranges, and the list of
// rates offered to the operator from them.

#include <QList>

#include <vector>

namespace orvelo {

// A span of rates in hertz; a single rate has minimum equal to maximum.
struct SampleRateRange {
    double minimum = 0;
    double maximum = 0;
};

// The rates offered inside a range, where a device takes any rate between its limits.
inline constexpr double kStandardSampleRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

// Ascending and without repeats: every single rate, and each standard rate that lies
// within a range.
QList<double> expandSampleRateRanges(const std::vector<SampleRateRange>& ranges);

}  // namespace orvelo
