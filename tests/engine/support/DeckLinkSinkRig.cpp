/*
 * Points the DeckLink loader at the simulated library and its device list through environment
 * variables. Each change of devices writes a fresh scratch file and redirects the variable to it.
 */
#include "DeckLinkSinkRig.h"

#include <cstdlib>

#include "TestMedia.h"

namespace orvelo::engine::test {

std::string DeckLinkDeviceJson::text() const {
    return R"({"modelName": "DeckLink Duo 2", "attributes": )" + attributes + R"(, "status": )" + status +
           R"(, "displayModes": )" + displayModes + (extra.empty() ? "" : ", " + extra) + "}";
}

void useDeckLinkDevices(const std::string& devicesJson) {
    static int file = 0;
    const std::string path =
        writeScratchFile("decklink-sink-" + std::to_string(file++) + ".json", R"({"devices": )" + devicesJson + "}");
    setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", path.c_str(), 1);
}

const SimulatedDeckLinkHook& simulatedDeckLink() {
    static const SimulatedDeckLinkHook* hook = [] {
        // The static initialiser runs once, on the first call, so the library variable is not set
        // here before that; the hook is kept for the rest of the process.
        setenv("ORVELO_DECKLINK_LIBRARY", ORVELO_SIMULATED_DECKLINK_LIBRARY, 1);
        auto* made = new SimulatedDeckLinkHook(ORVELO_SIMULATED_DECKLINK_LIBRARY);
        if (made->loaded()) made->readFrameBands();
        return made;
    }();
    return *hook;
}

}  // namespace orvelo::engine::test
