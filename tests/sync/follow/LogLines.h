#pragma once

// Lines whose numbers a test cannot know in advance, found by how they begin.

#include "log/Log.h"

#include <algorithm>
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

// A line that tells of a correction of the Backup's playhead: the frame marks' cut, join or
// park, drift enforcement's seek or its load, play, pause or paused position.
inline bool isCorrectionLine(std::string_view line) {
    static constexpr std::string_view kStarts[] = {"[SYNC-VERIFY] backup off by", "[SYNC-JOIN]",
                                                   "[SYNC-DRIFT] correcting", "[SYNC-DRIFT] enforcing"};
    return std::ranges::any_of(kStarts, [&](std::string_view start) { return line.starts_with(start); });
}

}  // namespace orvelo::test
