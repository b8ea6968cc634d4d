#pragma once

// printf-style formatting for the engine's log lines, whose texts are fixed formats.

#include <string>

namespace orvelo::engine {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvelo::engine
