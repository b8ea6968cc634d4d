#pragma once

#include <functional>

namespace orvelo {

// Runs a hook or target the transport was handed; one left unset does nothing.
inline void runIfSet(const std::function<void()>& command) {
    if (command) command();
}

}  // namespace orvelo
