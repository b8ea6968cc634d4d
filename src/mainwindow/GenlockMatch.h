#pragma once

// Whether a frame rate can lock to the output's genlock reference: both rates must be
// near a standard rate, both fractional (1000/1001) or both whole, and the larger base a
// whole multiple of the smaller (25 with 50, 29.97 with 59.94; not 24 with 60).

#include "settings/SettingsEnums.h"

#include <QString>

namespace orvelo {

// Symmetric; false when either rate is 0.5 or more away from every standard rate.
bool genlockCompatible(double first, double second);
// A clip whose rate will make the card free-run: never in fixed output mode (every frame
// is converted to the fixed format); otherwise when both rates are known (above 0.01)
// and not compatible.
bool clipMismatchesGenlock(double clipRate, double genlockFramerate, AJAOutputMode outputMode);

// An output identifier of an external display, which has no reference input.
bool isExternalDisplayOutput(const QString& selectedOutputStableID);
// The fixed output format will free-run instead of locking: a card output in fixed mode
// under a known reference (above 0.01) whose rate is not compatible with the format's; a
// reference rate without a class counts as a mismatch.
bool genlockMismatchesFixed(const QString& selectedOutputStableID, AJAOutputMode outputMode,
                            AJAOutputFormat defaultOutputFormat, double genlockFramerate);

}  // namespace orvelo
