#pragma once

// The "true"/"false" words the player's log lines use for flags.

namespace orvelo {

inline const char* trueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace orvelo
