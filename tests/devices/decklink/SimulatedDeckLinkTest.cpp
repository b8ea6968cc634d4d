// The simulated DeckLink library as the DeckLink API's own interfaces see it: a device's
// output lists and matches the display modes of its file, interfaces it lacks are refused
// as COM refuses them, a malformed file gives no devices, and every object is gone once
// its last reference is released.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/decklink/DeckLinkApiLoader.h"
#include "devices/decklink/DeckLinkRef.h"

namespace orvelo::devices::decklink {
namespace {

class SimulatedDeckLink : public ::testing::Test {
protected:
    void SetUp() override {
        api_ = loadDeckLinkApi(ORVELO_SIMULATED_DECKLINK_LIBRARY);
        ASSERT_NE(api_.iteratorFactory, nullptr);
        void* library = dlopen(ORVELO_SIMULATED_DECKLINK_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        liveObjects_ = reinterpret_cast<long (*)()>(dlsym(library, "OrveloSimulatedDeckLinkLiveObjects"));
        dlclose(library);
        ASSERT_NE(liveObjects_, nullptr);
    }

    void TearDown() override {
        EXPECT_EQ(liveObjects_(), 0) << "every object is deleted by its last Release";
        unsetenv("ORVELO_SIMULATED_DECKLINK_DEVICES");
        std::filesystem::remove(file_);
    }

    void useDevices(const std::string& json) {
        std::ofstream(file_) << json;
        setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", file_.c_str(), 1);
    }

    DeckLinkRef<IDeckLink> firstDevice() {
        DeckLinkRef<IDeckLinkIterator> iterator(api_.iteratorFactory());
        DeckLinkRef<IDeckLink> device;
        if (iterator) iterator->Next(device.put());
        return device;
    }

    DeckLinkApi api_;
    long (*liveObjects_)() = nullptr;
    std::string file_ =
        (std::filesystem::temp_directory_path() / ("orvelo-simulated-decklink-" + std::to_string(getpid()) + ".json"))
            .string();
};

TEST_F(SimulatedDeckLink, OutputListsAndMatchesTheDisplayModesOfItsFile) {
    useDevices(R"({"devices": [{"modelName": "DeckLink Duo 2", "displayModes": [
        {"code": "Hp50", "name": "1080p50", "width": 1920, "height": 1080, "frameDuration": 1, "timeScale": 50},
        {"code": "Hi59", "name": "1080i59.94", "width": 1920, "height": 1080, "frameDuration": 1001,
         "timeScale": 30000}]}]})");
    DeckLinkRef<IDeckLink> device = firstDevice();
    ASSERT_TRUE(device);
    const auto output = queryDeckLinkInterface<IDeckLinkOutput>(device.get(), IID_IDeckLinkOutput);
    ASSERT_TRUE(output);

    struct Mode {
        BMDDisplayMode code;
        std::string name;
        long width, height;
        BMDTimeValue frameDuration;
        BMDTimeScale timeScale;
        bool operator==(const Mode&) const = default;
    };
    std::vector<Mode> modes;
    DeckLinkRef<IDeckLinkDisplayModeIterator> iterator;
    ASSERT_EQ(output->GetDisplayModeIterator(iterator.put()), S_OK);
    DeckLinkRef<IDeckLinkDisplayMode> mode;
    while (iterator->Next(mode.put()) == S_OK && mode) {
        const char* name = nullptr;
        Mode seen{mode->GetDisplayMode(),
                  takeDeckLinkString(mode->GetName(&name), name).value_or("?"),
                  mode->GetWidth(),
                  mode->GetHeight(),
                  0,
                  0};
        ASSERT_EQ(mode->GetFrameRate(&seen.frameDuration, &seen.timeScale), S_OK);
        modes.push_back(seen);
    }
    const std::vector<Mode> expected = {{bmdModeHD1080p50, "1080p50", 1920, 1080, 1, 50},
                                        {bmdModeHD1080i5994, "1080i59.94", 1920, 1080, 1001, 30000}};
    EXPECT_EQ(modes, expected);

    struct Case {
        BMDDisplayMode mode;
        BMDDisplayModeSupport support;
    };
    for (const Case& c :
         {Case{bmdModeHD1080p50, bmdDisplayModeSupported}, Case{bmdModeNTSC, bmdDisplayModeNotSupported}}) {
        BMDDisplayModeSupport support = bmdDisplayModeSupportedWithConversion;
        DeckLinkRef<IDeckLinkDisplayMode> matched;
        ASSERT_EQ(
            output->DoesSupportVideoMode(c.mode, bmdFormat10BitYUV, bmdVideoOutputFlagDefault, &support, matched.put()),
            S_OK);
        EXPECT_EQ(support, c.support);
        EXPECT_EQ(matched ? matched->GetDisplayMode() : 0u, c.support == bmdDisplayModeSupported ? c.mode : 0u);
    }
}

TEST_F(SimulatedDeckLink, InterfacesADeviceLacksAreRefused) {
    useDevices(R"({"devices": [{"modelName": "DeckLink Mini Recorder", "output": false}]})");
    DeckLinkRef<IDeckLink> device = firstDevice();
    ASSERT_TRUE(device);
    for (const REFIID& iid : {IID_IDeckLinkOutput, IID_IDeckLinkKeyer, IID_IDeckLinkConfiguration}) {
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(device->QueryInterface(iid, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
    EXPECT_EQ(device->QueryInterface(IID_IDeckLink, nullptr), E_POINTER);
    // IUnknown answers with the same object and one more reference.
    IUnknown* unknown = nullptr;
    ASSERT_EQ(device->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(device.get()));
    EXPECT_EQ(unknown->Release(), 1u);
}

TEST_F(SimulatedDeckLink, MalformedOrMissingFileGivesNoDevices) {
    for (const char* contents : {"{\"devices\": [", "[]", ""}) {
        SCOPED_TRACE(contents);
        useDevices(contents);
        EXPECT_FALSE(firstDevice());
    }
    setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", "/nonexistent/devices.json", 1);
    EXPECT_FALSE(firstDevice());
}

}  // namespace
}  // namespace orvelo::devices::decklink
