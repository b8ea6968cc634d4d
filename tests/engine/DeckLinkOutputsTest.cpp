// The DeckLink outputs through the C interface, over the simulated DeckLink library loaded
// in place of the vendor's: the devices in the output list (sub-devices, devices without
// output, identifiers that follow the device), the driver's version, a device's details
// record, and the reference of a DeckLink output that is not attached. Every object the
// library hands out must have been released when a call returns.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestMedia.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// A dual-channel card (two sub-devices), a capture-only card, a card that tells little,
// and a Thunderbolt box with every connector.
const std::string kDevices = R"json({"apiVersion": "16.1.2", "devices": [
  {"modelName": "DeckLink Duo 2", "displayName": "DeckLink Duo 2 (1)",
   "attributes": {"peid": 1001, "subi": 0, "nsbd": 2, "vndr": "Blackmagic Design", "dbus": "'pci '",
                  "vocn": 3, "vicn": 1, "mach": 16, "mprf": 3, "hrin": true, "hltc": false, "sqls": false,
                  "keyi": true, "keye": true, "htim": true},
   "status": {"refl": true, "refm": "'Hp50'"}},
  {"modelName": "DeckLink Duo 2", "attributes": {"peid": 1002, "subi": 1, "nsbd": 2}, "status": {"refl": false}},
  {"modelName": "DeckLink Mini Recorder", "output": false, "attributes": {"peid": 1003}},
  {"modelName": "", "attributes": {"subi": 0, "nsbd": 1}},
  {"modelName": "UltraStudio 4K Mini", "attributes": {"peid": 77, "dbus": "'thun'", "vocn": 127, "nsbd": 4}}
]})json";

// Each case describes its devices in a JSON file named by an environment variable, then calls the
// C interface and compares what comes back. The list can be changed in the middle of a case, and
// the next call sees the new one. The base setup has neither AJA cards nor screens, so positions
// in the output list count DeckLink entries alone unless a case adds others. After each case the
// simulated library is asked how many objects are still held, so a case must have made at least
// one call that loaded it.
class DeckLinkOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the first DeckLink call of the process, since the library is loaded
        // only once.
        setenv("ORVELO_DECKLINK_LIBRARY", ORVELO_SIMULATED_DECKLINK_LIBRARY, 1);
        unsetenv(devices::aja::kSimulatedCardsVariable);
        zk_set_output_screens(nullptr, 0);
        useDevices(kDevices);
    }

    void TearDown() override {
        // The library is open once the first call has loaded it.
        void* library = dlopen(ORVELO_SIMULATED_DECKLINK_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD gives a handle only for a library that is already open, so null here means
        // that the case never made the engine load it.
        ASSERT_NE(library, nullptr);
        // Looked up by name in the copy the engine itself uses, so the count covers the engine's
        // objects.
        auto liveObjects = reinterpret_cast<long (*)()>(dlsym(library, "OrveloSimulatedDeckLinkLiveObjects"));
        ASSERT_NE(liveObjects, nullptr);
        EXPECT_EQ(liveObjects(), 0) << "every DeckLink object obtained is released";
        // The dlopen above took a reference of its own even though it loaded nothing. This gives
        // that one back and leaves the engine's in place.
        dlclose(library);
        unsetenv("ORVELO_SIMULATED_DECKLINK_DEVICES");
    }

    void useDevices(const std::string& json) {
        // The number gives every list of a case its own file: decklink-0.json from SetUp,
        // decklink-1.json from the next call. setenv copies the path, so the temporary string may
        // go away afterwards.
        setenv("ORVELO_SIMULATED_DECKLINK_DEVICES",
               test::writeScratchFile("decklink-" + std::to_string(files_++) + ".json", json).c_str(), 1);
    }

private:
    // Starts at 0 in each case, because GoogleTest builds a new fixture object for every test.
    int files_ = 0;
};

// Holds a listed output with its texts as strings, so that whole lists can be compared in one
// step, order included. The kind is 0 for an AJA card, 1 for a DeckLink device and 2 for a screen.
struct Listed {
    std::string name;
    int32_t kind;
    int32_t vendorIndex;
    std::string stableID;
    bool operator==(const Listed&) const = default;
};

// GoogleTest finds this through the namespace of Listed and uses it to show entries when lists
// differ.
void PrintTo(const Listed& entry, std::ostream* out) {
    *out << "{" << entry.name << ", kind " << entry.kind << ", vendor " << entry.vendorIndex << ", " << entry.stableID
         << "}";
}

std::vector<Listed> listed() {
    std::vector<COutputDeviceInfo> records(16);
    // Cuts the records down to the number the call returned, which must lie between 0 and 16. The
    // longest list in these cases has six entries.
    records.resize(size_t(zk_get_output_devices(records.data(), int32_t(records.size()))));
    std::vector<Listed> entries;
    for (const COutputDeviceInfo& record : records)
        entries.push_back({record.name, record.kind, record.vendorIndex, record.stableID});
    return entries;
}

TEST_F(DeckLinkOutputs, DevicesThatOutputAreListedBetweenAjaCardsAndScreens) {
    setenv(devices::aja::kSimulatedCardsVariable,
           test::writeScratchFile("decklink-aja.json", R"({"cards": [{"name": "Kona 5"}]})").c_str(), 1);
    // Of the two screens only the second appears in the expected list, with vendor index 0 and its
    // own number 5 in the identifier.
    const COutputScreen screens[] = {{"eDP-1", 1}, {"HDMI-1", 5}};
    zk_set_output_screens(screens, 2);

    // The number after a name is the sub-device index plus one, given only when there are several
    // sub-devices: "subi" 1 of 2 becomes "#2", while "subi" 0 of 1 gets none. An empty model name
    // is listed as "DeckLink device", and a missing persistent ID as -1.
    const std::vector<Listed> expected = {
        {"Kona 5", 0, 0, "aja:Kona 5:0"},
        {"DeckLink Duo 2 #1", 1, 0, "bmd:1001"},
        {"DeckLink Duo 2 #2", 1, 1, "bmd:1002"},
        // The capture-only card at iterator index 2 is not listed but counted.
        {"DeckLink device", 1, 3, "bmd:-1"},
        // Several sub-devices but no sub-device index: no number.
        {"UltraStudio 4K Mini", 1, 4, "bmd:77"},
        {"HDMI-1", 2, 0, "display:5"},
    };
    EXPECT_EQ(listed(), expected);
    // One AJA card, four of the five DeckLink devices and one screen.
    EXPECT_EQ(zk_output_device_count(), 6);
    // The card variable and the screen list belong to the process, not to the fixture, so they are
    // put back for whatever test runs next.
    unsetenv(devices::aja::kSimulatedCardsVariable);
    zk_set_output_screens(nullptr, 0);
}

TEST_F(DeckLinkOutputs, IdentifiersFollowTheDeviceWhenTheIteratorOrderChanges) {
    ASSERT_EQ(listed()[1].stableID, "bmd:1002");
    useDevices(R"({"devices": [
      {"modelName": "DeckLink Duo 2", "attributes": {"peid": 1002, "subi": 1, "nsbd": 2}},
      {"modelName": "DeckLink Duo 2", "attributes": {"peid": 1001, "subi": 0, "nsbd": 2}}]})");
    // Only the vendor index follows the new order. The identifier comes from the persistent ID and
    // the "#2" from the sub-device index, so both stay with device 1002 although it is now first.
    const std::vector<Listed> expected = {{"DeckLink Duo 2 #2", 1, 0, "bmd:1002"},
                                          {"DeckLink Duo 2 #1", 1, 1, "bmd:1001"}};
    EXPECT_EQ(listed(), expected);
    useDevices(R"({"devices": []})");
    EXPECT_EQ(zk_output_device_count(), 0);
}

TEST_F(DeckLinkOutputs, DriverStatusTellsWhetherTheInstalledVersionIsRecentEnough) {
    struct Case {
        const char* name;
        std::string file;
        int32_t status;
        std::string version;
        std::vector<std::string> lines;
    };
    // Only the major number decides: 16 and 17 give status 1, while 15 and 10 give 2 whatever
    // follows the first dot. Without API information the status is 0, the text is empty and
    // nothing is logged.
    const Case cases[] = {
        {"current",
         R"({"apiVersion": "16.1.2"})",
         1,
         "16.1.2",
         {"[BMD-SINK] Desktop Video installed: 16.1.2 (major 16, minimum 16)"}},
        {"newer",
         R"({"apiVersion": "17.0"})",
         1,
         "17.0",
         {"[BMD-SINK] Desktop Video installed: 17.0 (major 17, minimum 16)"}},
        {"one major too old",
         R"({"apiVersion": "15.3.1"})",
         2,
         "15.3.1",
         {"[BMD-SINK] Desktop Video installed: 15.3.1 (major 15, minimum 16)"}},
        {"the headers' own version",
         R"({"apiVersion": "10.11.2"})",
         2,
         "10.11.2",
         {"[BMD-SINK] Desktop Video installed: 10.11.2 (major 10, minimum 16)"}},
        {"no API information", R"({"devices": []})", 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useDevices(c.file);
        // Made anew for each case, so the exact comparison below sees only the line of its own
        // call.
        log::Recorder recorder;
        char version[32];
        std::memset(version, 'x', sizeof version);
        EXPECT_EQ(zk_get_bmd_driver_status(version, sizeof version), c.status);
        EXPECT_EQ(std::string(version), c.version);
        EXPECT_EQ(recorder.linesTagged("[BMD-SINK]"), c.lines);
    }
}

TEST_F(DeckLinkOutputs, DriverVersionIsCutToTheBufferOrLoggedWithoutOne) {
    log::Recorder recorder;
    char version[3];
    EXPECT_EQ(zk_get_bmd_driver_status(version, sizeof version), 1);
    // Three bytes leave room for two characters of "16.1.2" and the terminator.
    EXPECT_STREQ(version, "16");
    // Without a buffer the log shows "?" for the version, yet the major number is still 16: the
    // judgement does not depend on the caller's buffer.
    EXPECT_EQ(zk_get_bmd_driver_status(nullptr, 0), 1);
    EXPECT_EQ(recorder.linesTagged("[BMD-SINK]").back(),
              "[BMD-SINK] Desktop Video installed: ? (major 16, minimum 16)");
}

TEST_F(DeckLinkOutputs, DetailsRecordHoldsWhatTheDeviceTells) {
    CBMDDeviceDetails details;
    // Fills the record with a pattern that is neither zero nor -1, so a field the call left alone
    // would show up in the checks.
    std::memset(&details, 0x5A, sizeof details);
    ASSERT_TRUE(zk_get_bmd_device_details(0, &details));
    EXPECT_STREQ(details.displayName, "DeckLink Duo 2 (1)");
    EXPECT_STREQ(details.modelName, "DeckLink Duo 2");
    EXPECT_STREQ(details.vendorName, "Blackmagic Design");
    EXPECT_STREQ(details.apiVersion, "16.1.2");
    // The device gives the code 'pci ', and the record holds a readable name instead.
    EXPECT_STREQ(details.deviceInterface, "PCIe");
    EXPECT_STREQ(details.videoOutputs, "SDI, HDMI");
    // The mask is passed on unchanged beside its text: bit 1 stands for SDI and bit 2 for HDMI, so
    // 3 reads "SDI, HDMI". The input mask of 1 reads "SDI" in the same way.
    EXPECT_EQ(details.videoOutputConnectionsMask, 3);
    EXPECT_STREQ(details.videoInputs, "SDI");
    EXPECT_EQ(details.persistentID, 1001);
    EXPECT_EQ(details.subDeviceIndex, 0);
    EXPECT_EQ(details.numSubDevices, 2);
    EXPECT_EQ(details.maxAudioChannels, 16);
    EXPECT_EQ(details.minPrerollFrames, 3);
    EXPECT_EQ(details.hasReferenceInput, 1);
    EXPECT_EQ(details.hasLTCTimecodeInput, 0);
    EXPECT_EQ(details.supportsQuadLinkSDI, 0);
    EXPECT_EQ(details.supportsInternalKeying, 1);
    EXPECT_EQ(details.supportsExternalKeying, 1);
    EXPECT_EQ(details.supportsHDMITimecode, 1);
    // Viewed as raw bytes because padding has no field name. It has to be zeroed too, or two
    // records with equal fields could still differ when compared byte by byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&details);
    EXPECT_EQ(bytes[932], 0) << "the padding before persistentID is zeroed";
    EXPECT_EQ(bytes[sizeof details - 1], 0);
}

TEST_F(DeckLinkOutputs, DetailsOfDevicesThatTellLittleKeepThePresets) {
    struct Case {
        int32_t index;
        std::string modelName;
        std::string deviceInterface;
        std::string videoOutputs;
        int32_t mask;
        int64_t persistentID;
        int32_t subDeviceIndex;
        int32_t numSubDevices;
    };
    // The index is the device's place in the iterator, capture-only devices included. What a
    // device does not tell keeps its preset: -1 for the persistent ID and the sub-device index, 0
    // or an empty text for the rest. The last device reports four sub-devices but no index, so it
    // shows 4 and -1. Its mask of 127 has seven bits set and gives seven connector names.
    const Case cases[] = {
        {1, "DeckLink Duo 2", "", "", 0, 1002, 1, 2},
        // Devices without output are counted and described too.
        {2, "DeckLink Mini Recorder", "", "", 0, 1003, -1, 0},
        {3, "", "", "", 0, -1, 0, 1},
        {4, "UltraStudio 4K Mini", "Thunderbolt", "SDI, HDMI, Optical SDI, Component, Composite, S-Video, Ethernet",
         127, 77, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CBMDDeviceDetails details;
        ASSERT_TRUE(zk_get_bmd_device_details(c.index, &details));
        EXPECT_EQ(details.modelName, c.modelName);
        EXPECT_EQ(details.displayName, c.modelName) << "the simulated display name defaults to the model name";
        EXPECT_STREQ(details.vendorName, "");
        EXPECT_STREQ(details.apiVersion, "16.1.2");
        EXPECT_EQ(details.deviceInterface, c.deviceInterface);
        EXPECT_EQ(details.videoOutputs, c.videoOutputs);
        EXPECT_EQ(details.videoOutputConnectionsMask, c.mask);
        EXPECT_EQ(details.persistentID, c.persistentID);
        EXPECT_EQ(details.subDeviceIndex, c.subDeviceIndex);
        EXPECT_EQ(details.numSubDevices, c.numSubDevices);
        EXPECT_EQ(details.maxAudioChannels, 0);
        EXPECT_EQ(details.supportsInternalKeying, 0);
    }
}

TEST_F(DeckLinkOutputs, DetailsOfNoDeviceAreRefusedWithThePresetsWritten) {
    // Five devices have the indexes 0 to 4, so 5 is the first one past the end.
    for (const int32_t index : {5, 100, -1}) {
        SCOPED_TRACE(index);
        CBMDDeviceDetails details;
        std::memset(&details, 0x5A, sizeof details);
        EXPECT_FALSE(zk_get_bmd_device_details(index, &details));
        CBMDDeviceDetails preset;
        // memset clears the padding as well as the fields, which the memcmp below needs, since it
        // compares every byte of the two records.
        std::memset(&preset, 0, sizeof preset);
        preset.persistentID = -1;
        preset.subDeviceIndex = -1;
        EXPECT_EQ(std::memcmp(&details, &preset, sizeof details), 0);
    }
    // Index 0 exists here, so it is the missing record alone that makes the call return false.
    EXPECT_FALSE(zk_get_bmd_device_details(0, nullptr));
}

TEST_F(DeckLinkOutputs, GenlockOfADeckLinkOutputIsReadFromTheMatchingDevice) {
    struct Case {
        const char* id;
        int32_t len;
        int32_t status;
        std::string text;
    };
    // The number after "bmd:" is matched with the persistent ID, not with the position. Status 1
    // means locked and comes with the mode's code, 0 means not locked and has no text, and -1
    // means that no answer could be had. A length of 3 cuts "Hp50" to "Hp".
    const Case cases[] = {
        {"bmd:1001", 16, 1, "Hp50"},
        {"bmd:1001", 3, 1, "Hp"},
        {"bmd:1002", 16, 0, ""},
        // No number, or a negative one: the first device.
        {"bmd", 16, 1, "Hp50"},
        {"bmd:", 16, 1, "Hp50"},
        {"bmd:-1", 16, 1, "Hp50"},
        // Devices that cannot tell their reference, and a device that is not there.
        {"bmd:1003", 16, -1, ""},
        {"bmd:77", 16, -1, ""},
        {"bmd:999", 16, -1, ""},
        {"display:5", 16, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " into " + std::to_string(c.len));
        char text[16];
        // The cases that expect an empty text rely on this fill: they pass only if the call wrote
        // a terminator at the start, even when it returns -1.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(zk_get_genlock_status(c.id, text, c.len), c.status);
        EXPECT_EQ(std::string(text), c.text);
    }
    // The status does not need a place for the text.
    EXPECT_EQ(zk_get_genlock_status("bmd:1001", nullptr, 0), 1);
}

TEST_F(DeckLinkOutputs, WithoutAnyDeviceNothingIsListedOrDescribed) {
    // Takes away the file SetUp has just named, so the simulation has neither devices nor API
    // information to offer. The calls below still load the library, which TearDown relies on.
    unsetenv("ORVELO_SIMULATED_DECKLINK_DEVICES");
    EXPECT_EQ(zk_output_device_count(), 0);
    CBMDDeviceDetails details;
    EXPECT_FALSE(zk_get_bmd_device_details(0, &details));
    EXPECT_EQ(zk_get_genlock_status("bmd", nullptr, 0), -1);
    EXPECT_EQ(zk_get_bmd_driver_status(nullptr, 0), 0);
}

}  // namespace
}  // namespace orvelo::engine
