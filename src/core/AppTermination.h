#pragma once

// The process-wide note that the application is quitting: raised once by the quit handler,
// read by background loads so that they no longer bring an output device back up.

namespace orvelo::AppTermination {

bool flag();
// Only ever turns the flag on.
void raiseFlag();

}  // namespace orvelo::AppTermination
