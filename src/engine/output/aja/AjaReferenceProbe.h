#pragma once

// The reference (genlock) state of an AJA output that need not be attached, for the
// status the application polls once a second. One card is kept open across calls, so
// that polling the same output does not reopen it; a lock of its own is held over the
// whole probe, so that concurrent callers never reopen the card under each other.

#include <cstdint>
#include <string>

namespace orvelo::engine {

// 1 with the reference format's name in `format`, 0 without a reference signal, -1 when
// no card can be opened at that scanner index.
int probeAjaReference(uint32_t index, std::string& format);

}  // namespace orvelo::engine
