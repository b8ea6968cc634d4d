#pragma once

// How remote commands appear in the log, and the check every number from the network
// passes before it reaches a seek, a jump or a gain.

#include <QString>

#include <optional>

class OSCCommand;

namespace orvelo {

// The case name, followed for a payload by the payload in parentheses: "loadName(Intro)".
QString oscCommandText(const OSCCommand& command);

// Numbers beyond this many seconds, percent or decibels are held at it: far past any clip,
// yet small enough that a frame count made from them fits in 64 bits.
inline constexpr double kLargestOSCNumber = 1e9;

// The command's number, held within ±kLargestOSCNumber; none, with an "[OSC-RX]" line, when
// it is not finite (a NaN must never reach a frame computation or a row's gain).
std::optional<double> acceptedOSCNumber(const OSCCommand& command);

}  // namespace orvelo
