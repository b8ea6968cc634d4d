#pragma once

// Building the player's log lines: printf-style formatting checked by the compiler, and
// the "true"/"false" words the lines use for flags.

#include <string>

namespace orvelo {

std::string formatLogText(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline const char* trueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace orvelo
