#pragma once

// The I, O and X keys' operations on the current row's trim, handed to the key router by
// whoever owns the trim; an unset one is skipped.

#include <functional>

namespace orvelo {

struct TrimCommands {
    std::function<void()> setInAtPlayhead;
    std::function<void()> setOutAtPlayhead;
    std::function<void()> clearTrim;
};

}  // namespace orvelo
