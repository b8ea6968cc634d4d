/*
 * Sets up the outputs a test will find, handing screens to the engine as fixed-size records and
 * simulated AJA cards through an environment variable that names a scratch file. The helpers for a
 * single device set both card families, so that one left by an earlier test does not stay visible.
 */
#include "OutputFixtures.h"

#include <cstdlib>
#include <cstring>

#include "DeckLinkSinkRig.h"
#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/player_api.h"

namespace orvelo::engine::test {

void installScreens(const std::vector<Screen>& screens) {
    std::vector<COutputScreen> records(screens.size());
    for (size_t i = 0; i < screens.size(); ++i) {
        // Zeroed first, so that copying at most size - 1 characters leaves a terminator; longer
        // names are cut.
        std::memset(&records[i], 0, sizeof records[i]);
        std::strncpy(records[i].name, screens[i].name.c_str(), sizeof records[i].name - 1);
        records[i].number = screens[i].number;
    }
    zk_set_output_screens(records.data(), int32_t(records.size()));
}

std::shared_ptr<InMemoryEngineSettings> installFreshEngineSettings() {
    auto settings = std::make_shared<InMemoryEngineSettings>();
    installEngineSettings(settings);
    return settings;
}

void useAjaCards(const std::string& name, const std::string& json) {
    if (json.empty()) {
        unsetenv(devices::aja::kSimulatedCardsVariable);
        return;
    }
    setenv(devices::aja::kSimulatedCardsVariable, writeScratchFile(name, json).c_str(), 1);
}

std::shared_ptr<devices::aja::SimulatedAjaDriver> useOnlyAjaCard(const std::string& stem,
                                                                 devices::aja::FrameNumberReader reader) {
    // One count for all stems: a first call with "a" and a second with "b" write a-0.json and
    // b-1.json.
    static int file = 0;
    useDeckLinkDevices("[]");
    useAjaCards(stem + "-" + std::to_string(file++) + ".json",
                R"({"cards": [{"name": "Kona 5", "serial": "K5000003"}]})");
    auto driver = devices::aja::SimulatedAjaDriver::fromEnvironment();
    if (driver) driver->setFrameNumberReader(reader);
    return driver;
}

void useOnlyDeckLinkDevice() {
    // Empty JSON unsets the variable before the name is used, so the name can be empty too.
    useAjaCards("", "");
    useDeckLinkDevices("[" + DeckLinkDeviceJson{}.text() + "]");
    simulatedDeckLink().reset();
}

}  // namespace orvelo::engine::test
