#pragma once

// The list of sample rates offered to the operator from the single rates and the ranges a
// sound device takes.

#include "devices/sound/SoundDevices.h"

#include <QList>

#include <vector>

namespace orvelo {

// The rates offered inside a range, where a device takes any rate between its limits.
inline constexpr double kStandardSampleRates[] = {44100, 48000, 88200, 96000, 176400, 192000};

// Ascending and without repeats: every single rate, and each standard rate that lies
// within a range.
QList<double> expandSampleRateRanges(const std::vector<devices::sound::SampleRateRange>& ranges);

}  // namespace orvelo
