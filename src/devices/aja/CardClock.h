#pragma once

// The simulated card's own clock: the boot-time clock, which keeps counting through a
// suspend like the host's time base does.

#include <cstdint>

namespace orvelo::devices::aja {

int64_t cardClockNowNs();
void sleepUntilCardClockNs(int64_t deadlineNs);

}  // namespace orvelo::devices::aja
