#pragma once

// The screens of this machine as the application last reported them (the engine sees
// no windowing system): in the platform's order, the first the main screen, each with
// its name and stable screen number (0 for a screen without one).
//
// Guarded by a mutex of its own: the application installs the list on its main thread,
// enumerations read it from any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace orvelo::engine {

struct OutputScreen {
    std::string name;
    uint32_t number = 0;
};

void installOutputScreens(std::vector<OutputScreen> screens);
std::vector<OutputScreen> installedOutputScreens();

}  // namespace orvelo::engine
