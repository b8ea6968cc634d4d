// A DeckLink device's details as the Device tab reads them, over the simulated DeckLink
// library loaded in place of the vendor's: a device that tells everything, one that tells
// little (presets stand), a sub-device, a device without output, an index past the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "TestMedia.h"
#include "player/decklink/BMDConnector.h"
#include "player/decklink/BMDDeviceDetails.h"

namespace orvelo::player {
namespace {

// The position in the array is the index that fetch takes. The first device fills in the
// attributes checked below, the second leaves out its display name, the third has no output, and
// the last has no attributes, so that the presets show.
const std::string kDevices = R"json({"apiVersion": "16.1.2", "devices": [
  {"modelName": "DeckLink Duo 2", "displayName": "DeckLink Duo 2 (1)",
   "attributes": {"peid": 1001, "subi": 0, "nsbd": 2, "vndr": "Blackmagic Design", "dbus": "'pci '",
                  "vocn": 3, "vicn": 1, "mach": 16, "mprf": 3, "hrin": true, "hltc": false, "sqls": false,
                  "keyi": true, "keye": true, "htim": true}},
  {"modelName": "DeckLink Duo 2", "attributes": {"peid": 1002, "subi": 1, "nsbd": 2}},
  {"modelName": "DeckLink Mini Recorder", "output": false, "attributes": {"peid": 1003}},
  {"modelName": "Quiet Card", "attributes": {}}
]})json";

class BMDDeviceDetailsFetch : public ::testing::Test {
protected:
    // Runs once, ahead of the first fetch: the library is looked for once per process, so
    // variables set after that would come too late.
    static void SetUpTestSuite() {
        setenv("ORVELO_DECKLINK_LIBRARY", ORVELO_SIMULATED_DECKLINK_LIBRARY, 1);
        setenv("ORVELO_SIMULATED_DECKLINK_DEVICES",
               engine::test::writeScratchFile("bmd-details.json", kDevices).c_str(), 1);
    }
};

TEST_F(BMDDeviceDetailsFetch, ADeviceThatTellsEverything) {
    const std::optional<BMDDeviceDetails> details = BMDDeviceDetails::fetch(0);
    // Ends the test before an empty result would be dereferenced below.
    ASSERT_TRUE(details);
    EXPECT_EQ(details->displayName, "DeckLink Duo 2 (1)");
    EXPECT_EQ(details->modelName, "DeckLink Duo 2");
    EXPECT_EQ(details->vendorName, "Blackmagic Design");
    EXPECT_EQ(details->apiVersion, "16.1.2");
    EXPECT_EQ(details->deviceInterface, "PCIe");
    EXPECT_EQ(details->videoOutputs, "SDI, HDMI");
    // The output mask is 3 in the device file, one bit for SDI and one for HDMI, 1 + 2. The input
    // mask of 1 leaves SDI alone.
    EXPECT_EQ(presentBMDConnectors(details->videoOutputConnectionsMask),
              (QList<BMDConnector>{BMDConnector::sdi, BMDConnector::hdmi}));
    EXPECT_EQ(details->videoInputs, "SDI");
    EXPECT_EQ(details->persistentID, 1001);
    EXPECT_EQ(details->subDeviceIndex, 0);
    EXPECT_EQ(details->numSubDevices, 2);
    EXPECT_EQ(details->maxAudioChannels, 16);
    EXPECT_EQ(details->minPrerollFrames, 3);
    EXPECT_TRUE(details->hasReferenceInput);
    EXPECT_FALSE(details->hasLTCTimecodeInput);
    EXPECT_FALSE(details->supportsQuadLinkSDI);
    EXPECT_TRUE(details->supportsInternalKeying);
    EXPECT_TRUE(details->supportsExternalKeying);
    EXPECT_TRUE(details->supportsHDMITimecode);
}

TEST_F(BMDDeviceDetailsFetch, SubDevicesCaptureOnlyDevicesAndQuietDevicesByIndex) {
    const std::optional<BMDDeviceDetails> second = BMDDeviceDetails::fetch(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->persistentID, 1002);
    EXPECT_EQ(second->subDeviceIndex, 1);

    // The index counts devices without output too.
    const std::optional<BMDDeviceDetails> recorder = BMDDeviceDetails::fetch(2);
    // If devices without output were left out of the count, index 2 would be Quiet Card.
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->modelName, "DeckLink Mini Recorder");

    const std::optional<BMDDeviceDetails> quiet = BMDDeviceDetails::fetch(3);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->modelName, "Quiet Card");
    // A device that does not tell its index reads as -1, because 0 is a real sub-device index, as
    // on the first device. In the connector mask, 0 already means no connector.
    EXPECT_EQ(quiet->persistentID, -1);
    EXPECT_EQ(quiet->subDeviceIndex, -1);
    EXPECT_EQ(quiet->videoOutputConnectionsMask, 0);
    EXPECT_FALSE(quiet->hasReferenceInput);

    // The four devices take indexes 0 to 3, so 4 is the first past the end; a negative index gives
    // an empty result as well.
    EXPECT_FALSE(BMDDeviceDetails::fetch(4));
    EXPECT_FALSE(BMDDeviceDetails::fetch(-1));
}

}  // namespace
}  // namespace orvelo::player
