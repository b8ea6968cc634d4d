#pragma once

// The outputs a test's machine has: the screens the application reports and the
// simulated AJA cards of a JSON file, as the output enumeration finds them.

#include <cstdint>
#include <string>
#include <vector>

namespace orvelo::engine::test {

struct Screen {
    std::string name;
    uint32_t number;
};

// The screens reported from now on (the first stands for the operator's own).
void installScreens(const std::vector<Screen>& screens);

// The simulated AJA cards of this JSON text, for every scan from now on; none for "".
// `name` names the scratch file that holds it.
void useAjaCards(const std::string& name, const std::string& json);

}  // namespace orvelo::engine::test
