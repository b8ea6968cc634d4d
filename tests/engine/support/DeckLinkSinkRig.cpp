#include "DeckLinkSinkRig.h"

#include <cstdlib>

#include "TestMedia.h"

namespace orvelo::engine::test {

std::string DeckLinkDeviceJson::text() const {
    return R"({"modelName": "DeckLink Duo 2", "attributes": )" + attributes + R"(, "status": )" + status +
           R"(, "displayModes": [
        {"code": "Hp25", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 25000},
        {"code": "Hp29", "width": 1920, "height": 1080, "frameDuration": 1001, "timeScale": 30000},
        {"code": "Hp50", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 50000},
        {"code": "Hp59", "width": 1920, "height": 1080, "frameDuration": 1001, "timeScale": 60000},
        {"code": "4k25", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 25000},
        {"code": "4k50", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 50000},
        {"code": "8k25", "width": 7680, "height": 4320, "frameDuration": 1000, "timeScale": 25000},
        {"code": "hp50", "width": 1280, "height": 720, "frameDuration": 1000, "timeScale": 50000}])" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

void useDeckLinkDevices(const std::string& devicesJson) {
    static int file = 0;
    const std::string path =
        writeScratchFile("decklink-sink-" + std::to_string(file++) + ".json", R"({"devices": )" + devicesJson + "}");
    setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", path.c_str(), 1);
}

const SimulatedDeckLinkHook& simulatedDeckLink() {
    static const SimulatedDeckLinkHook* hook = [] {
        setenv("ORVELO_DECKLINK_LIBRARY", ORVELO_SIMULATED_DECKLINK_LIBRARY, 1);
        auto* made = new SimulatedDeckLinkHook(ORVELO_SIMULATED_DECKLINK_LIBRARY);
        if (made->loaded()) made->readFrameBands();
        return made;
    }();
    return *hook;
}

}  // namespace orvelo::engine::test
