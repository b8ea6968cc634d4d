#pragma once

// The outputs a test's machine has: the screens the application reports and the
// simulated AJA cards of a JSON file, as the output enumeration finds them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/base/EngineSettings.h"

namespace orvelo::engine::test {

struct Screen {
    std::string name;
    uint32_t number;
};

// The screens reported from now on (the first stands for the operator's own).
void installScreens(const std::vector<Screen>& screens);

// Settings at their defaults, installed for the engine: the test changes them through the
// returned object and uninstalls them (installEngineSettings(nullptr)) when done.
std::shared_ptr<InMemoryEngineSettings> installFreshEngineSettings();

// The simulated AJA cards of this JSON text, for every scan from now on; none for "".
// `name` names the scratch file that holds it.
void useAjaCards(const std::string& name, const std::string& json);

// One simulated Kona 5 card and no DeckLink device for every scan from now on, the card reading
// each picture's number with `reader`: the driver the engine opens, whose card keeps the record
// a test judges by. `stem` names the scratch files, a new one each call. None if it cannot open.
std::shared_ptr<devices::aja::SimulatedAjaDriver> useOnlyAjaCard(const std::string& stem,
                                                                 devices::aja::FrameNumberReader reader);
// One simulated DeckLink device, its record emptied, and no AJA card for every scan from now on.
void useOnlyDeckLinkDevice();

}  // namespace orvelo::engine::test
