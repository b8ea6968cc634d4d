#pragma once

// Lines whose numbers a test cannot know in advance, found by how they begin.

#include "log/Log.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvelo::test {

// The first recorded line that begins with the prefix.
inline std::optional<std::string> lineStartingWith(const log::Recorder& log, std::string_view prefix) {
    for (const std::string& line : log.lines()) {
        if (line.starts_with(prefix)) return line;
    }
    return std::nullopt;
}

}  // namespace orvelo::test
