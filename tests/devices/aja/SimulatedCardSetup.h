#pragma once

// Simulated cards for the tests: one card from a JSON text, and an output started on it
// the way the AJA sink starts one (format, vertical events, a ring of card frames 0-14).

#include <memory>
#include <string>

#include "devices/aja/SimulatedAjaCard.h"

namespace orvelo::devices::aja::test {

inline constexpr int32_t kRingStart = 0;
inline constexpr int32_t kRingEnd = 14;
// The channel startOutput() and transferBlank() drive.
inline constexpr AjaChannel kChannel = AjaChannel::Channel1;

// The first card of `{"cards": [<cardJson>]}`; the test fails when the text is refused.
std::shared_ptr<SimulatedAjaCard> simulatedCard(const std::string& cardJson = "{}");

// Channel 1 at `format`, subscribed, AutoCirculate set up and started; false on any refusal.
bool startOutput(AjaCard& card, AjaVideoFormat format);

// A transfer of `bytes` zero bytes and no audio on channel 1.
bool transferBlank(AjaCard& card, uint32_t bytes);

}  // namespace orvelo::devices::aja::test
