#pragma once

// The application's output device list as output-settings parity reads it.

#include "sync/parity/OutputParity.h"

#include <vector>

namespace orvelo {

// The outputs the engine lists now (room for 16), in its order; blocks while it enumerates
// them. Each output's kind is "aja", "bmd" or "display".
std::vector<OutputParity::ListedOutput> localOutputDevices();

}  // namespace orvelo
