#pragma once

// The few decisions of the player that are plain arithmetic: where a quantised start
// lands, which frame a seek by time asks for, and the raster and rate of an output format.

#include <QString>

#include <cstdint>

#include "settings/SettingsEnums.h"

namespace orvelo {

// The smallest multiple of the grid at or after wall + lead, both wall-clock nanoseconds
// since 1970, moved into the monotonic clock whose reading goes with `wallNs` as `nowNs`.
// A grid of 0 or less means no grid: the gate lies exactly the lead ahead.
std::int64_t quantizedGateNs(std::int64_t wallNs, std::int64_t nowNs, int gridMs, int minLeadMs);

// The frame a seek to `seconds` asks for: the integer part of seconds × fps + 0.5 / fps,
// with fps the clip rate but at least 1. A time that gives no finite frame gives 0; one
// beyond the 64-bit range is held at its end.
std::int64_t frameForSeekTime(double seconds, double frameRate);

struct OutputFormatSpec {
    int width = 1920;
    int height = 1080;
    double fps = 25.0;
};

// The raster from the format's name (uhd4320…, uhd…, else HD) and the rate from its place
// among the eight rates that each raster repeats.
OutputFormatSpec outputFormatSpec(AJAOutputFormat format);

// The engine's output kind as the rest of the application names it: "aja", "bmd",
// "display", or "none".
QString outputKindName(std::int32_t kind);

// An Int handed to the engine's 32-bit arguments, held within their range.
std::int32_t toEngineInt32(std::int64_t value);

}  // namespace orvelo
