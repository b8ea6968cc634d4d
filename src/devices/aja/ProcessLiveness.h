#pragma once

// Whether a process still runs, for a stream lease whose holder may have died.

#include <cstdint>

namespace orvelo::devices::aja {

// True while the process exists (also when it belongs to another user); false once it
// has exited and been reaped, or for a process id that cannot be one.
bool isProcessRunning(int32_t processId);

}  // namespace orvelo::devices::aja
