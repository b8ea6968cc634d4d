// Discovery and identity: the cards a scan finds, in order, with their names, serials and
// abilities; and the cards of the file the environment names.

#include <gtest/gtest.h>

#include <cstdlib>

#include "SimulatedCardSetup.h"
#include "TestMedia.h"
#include "devices/aja/AjaCardScanner.h"
#include "devices/aja/SimulatedAjaDriver.h"
#include "log/Log.h"

namespace orvelo::devices::aja {
namespace {

// A text that does not parse fails the test but does not stop it, so value_or supplies a default
// config where reading the empty optional would be undefined.
std::shared_ptr<SimulatedAjaDriver> driverOf(const std::string& json) {
    const auto parsed = parseSimulatedCardsConfig(json);
    EXPECT_TRUE(parsed.config) << parsed.error;
    return std::make_shared<SimulatedAjaDriver>(parsed.config.value_or(SimulatedCardsConfig{}));
}

TEST(AjaCardScanner, FindsThePluggedInCardsInOrderAndStopsAtTheFirstGap) {
    const auto driver = driverOf(R"({"cards": [{"name": "First"}, {"name": "Gone", "faults": {"unplugged": true}},
                                                {"name": "Third"}]})");
    const AjaCardScanner scanner(driver);
    // The unplugged card takes no index: "Third", the file's card 2, is found at index 1.
    EXPECT_EQ(scanner.deviceCount(), 2);
    ASSERT_TRUE(scanner.deviceAtIndex(0));
    EXPECT_EQ(scanner.deviceAtIndex(0)->displayName(), "First");
    ASSERT_TRUE(scanner.deviceAtIndex(1));
    EXPECT_EQ(scanner.deviceAtIndex(1)->displayName(), "Third");
    // An index past the last card gives null, which is how a caller walking the cards finds the
    // end.
    EXPECT_FALSE(scanner.deviceAtIndex(2));

    // Every open of one card is the same card.
    EXPECT_EQ(scanner.deviceAtIndex(1), scanner.deviceAtIndex(1));

    // card() counts in the file's order, plugged in or not, while deviceAtIndex() counts only what
    // the scan finds. The scanner shares this driver, so plugging "Gone" in puts it at index 1,
    // ahead of "Third", without a new scanner.
    driver->card(1)->setPluggedIn(true);
    EXPECT_EQ(scanner.deviceCount(), 3);
    EXPECT_EQ(scanner.deviceAtIndex(1)->displayName(), "Gone");
    // With the first card out the others move up by one: "Gone" goes from index 1 to 0.
    driver->card(0)->setPluggedIn(false);
    EXPECT_EQ(scanner.deviceCount(), 2);
    EXPECT_EQ(scanner.deviceAtIndex(0)->displayName(), "Gone");
}

TEST(AjaCardScanner, ACardThatDoesNotOpenIsFoundButNotListed) {
    // The two lookups differ here: deviceCount() and deviceAtIndex() leave out a card whose open
    // is refused, while foundAtIndex() still returns it, not open, so a caller can tell a held
    // card from an absent one.
    const AjaCardScanner scanner(driverOf(R"({"cards": [{"name": "Held", "faults": {"openRefused": true}}]})"));
    EXPECT_EQ(scanner.deviceCount(), 0);
    EXPECT_FALSE(scanner.deviceAtIndex(0));
    const auto found = scanner.foundAtIndex(0);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isOpen());
    EXPECT_FALSE(scanner.foundAtIndex(1));
}

TEST(AjaCardScanner, ACardTellsWhatItIsAndWhatItCanDo) {
    const auto hd = test::simulatedCard(R"({"name": "Io HD", "description": "HD card", "serial": "5A123456",
                                           "deviceId": 4660, "raster": "HD", "2SI": false, "hdmiOutputs": 0,
                                           "driverVersion": "17.0.1.2", "firmwareDate": "2023-11-05",
                                           "firmwareRevision": 3})");
    EXPECT_EQ(hd->displayName(), "Io HD");
    EXPECT_EQ(hd->description(), "HD card");
    EXPECT_EQ(hd->serialNumberText(), "5A123456");
    // Eight characters packed, the first in the most significant byte.
    EXPECT_EQ(hd->serialNumber(), 0x3541313233343536u);
    EXPECT_EQ(hd->deviceId(), 4660u);
    EXPECT_TRUE(hd->isOpen());
    EXPECT_TRUE(hd->isDeviceReady());
    EXPECT_FALSE(hd->features().mux425);
    // The HD raster allows a single 1080p picture but not the format made of four of them, and
    // setting that format is refused as well as reported as impossible.
    EXPECT_TRUE(hd->canDoVideoFormat(AjaVideoFormat::F1080p2K2500));
    EXPECT_FALSE(hd->canDoVideoFormat(AjaVideoFormat::F4x1920x1080p2500));
    EXPECT_FALSE(hd->setVideoFormat({AjaChannel::Channel1}, AjaVideoFormat::F4x1920x1080p2500));
    // Refused because this card was given no HDMI outputs.
    EXPECT_FALSE(hd->setHdmiOutAudioRate(AjaAudioRate::Rate48k));
    EXPECT_EQ(hd->driverVersion()->minor, 0u);
    EXPECT_EQ(hd->driverVersion()->point, 1u);
    EXPECT_EQ(hd->firmware()->month, 11u);
    EXPECT_EQ(hd->firmware()->revision, 3u);

    // Without any JSON the helper's card can do the four-picture formats that the HD card above
    // refuses.
    const auto fourK = test::simulatedCard();
    EXPECT_TRUE(fourK->canDoVideoFormat(AjaVideoFormat::F4x2048x1080p6000));
    EXPECT_TRUE(fourK->setVideoFormat({AjaChannel::Channel1, AjaChannel::Channel2}, AjaVideoFormat::F4x2048x1080p6000));
    // Read back from the second channel to show that the call set every channel in its list, not
    // just the first.
    EXPECT_EQ(fourK->videoFormat(AjaChannel::Channel2), AjaVideoFormat::F4x2048x1080p6000);

    const auto unnumbered = test::simulatedCard(R"({"serial": ""})");
    EXPECT_EQ(unnumbered->serialNumber(), 0u);
    EXPECT_FALSE(unnumbered->serialNumberText());
}

TEST(AjaCardScanner, TheStreamHasOneOwnerAtATime) {
    const auto card = test::simulatedCard();
    const AjaAppCode ours = appCode("ZKSC");
    EXPECT_FALSE(card->streamingApplication());
    EXPECT_TRUE(card->acquireStream(ours, 100));
    // The owner is the application code together with the process id. The same pair may acquire
    // again; a change in either one is refused, as the next two lines show.
    EXPECT_TRUE(card->acquireStream(ours, 100));
    EXPECT_FALSE(card->acquireStream(ours, 101));
    EXPECT_FALSE(card->acquireStream(appCode("OTHR"), 100));
    // A release by another process is refused too and leaves the owner in place, which the
    // following checks confirm.
    EXPECT_FALSE(card->releaseStream(ours, 101));
    ASSERT_TRUE(card->streamingApplication());
    EXPECT_EQ(card->streamingApplication()->processId, 100);
    // Acquires are not counted: one release frees the stream although it was acquired twice, and
    // another process can then take it.
    EXPECT_TRUE(card->releaseStream(ours, 100));
    EXPECT_FALSE(card->streamingApplication());
    EXPECT_TRUE(card->acquireStream(ours, 101));

    EXPECT_EQ(card->taskMode(), AjaTaskMode::Standard);
    EXPECT_TRUE(card->setTaskMode(AjaTaskMode::Oem));
    EXPECT_EQ(card->taskMode(), AjaTaskMode::Oem);

    EXPECT_EQ(card->multiFormatMode(), false);
    EXPECT_TRUE(card->setMultiFormatMode(true));
    EXPECT_EQ(card->multiFormatMode(), true);
    // A card without the ability reads as off even though its config asks for on, and it cannot be
    // switched on.
    const auto single = test::simulatedCard(R"({"multiFormat": false, "multiFormatOn": true})");
    EXPECT_EQ(single->multiFormatMode(), false);
    EXPECT_FALSE(single->setMultiFormatMode(true));
}

class EnvironmentCards : public testing::Test {
protected:
    // The variable belongs to the whole process, so one left set would give its cards to later
    // tests. TearDown runs even when an ASSERT ends the test early.
    void TearDown() override { unsetenv(kSimulatedCardsVariable); }
};

TEST_F(EnvironmentCards, TheDefaultScannerFindsTheCardsOfTheNamedFile) {
    // Cleared first, since the test run itself may have been started with the variable set.
    unsetenv(kSimulatedCardsVariable);
    EXPECT_EQ(AjaCardScanner().deviceCount(), 0);

    const std::string path = engine::test::writeScratchFile("env-cards.json", R"({"cards": [{"name": "Env"}, {}]})");
    setenv(kSimulatedCardsVariable, path.c_str(), 1);
    const AjaCardScanner scanner;
    // The empty entry counts as a card as well: its settings all have defaults.
    EXPECT_EQ(scanner.deviceCount(), 2);
    EXPECT_EQ(scanner.deviceAtIndex(0)->displayName(), "Env");
    // The driver keeps its cards: a later scan sees the state an earlier open left.
    ASSERT_TRUE(scanner.deviceAtIndex(0)->setTaskMode(AjaTaskMode::Oem));
    EXPECT_EQ(AjaCardScanner().deviceAtIndex(0)->taskMode(), AjaTaskMode::Oem);
    // The driver fetched directly is the one the scanners use, so it shows the mode set through a
    // scanned card.
    EXPECT_EQ(SimulatedAjaDriver::fromEnvironment()->card(0)->currentTaskMode(), AjaTaskMode::Oem);
}

TEST_F(EnvironmentCards, ABrokenFileGivesNoCardsAndSaysWhy) {
    const std::string path = engine::test::writeScratchFile("env-broken.json", R"({"cards": [{"raster": "2K"}]})");
    setenv(kSimulatedCardsVariable, path.c_str(), 1);
    // Made before the first scan, so that it catches the line that scan logs.
    log::Recorder recorder;
    EXPECT_EQ(AjaCardScanner().deviceCount(), 0);
    // Scanned a second time on purpose: the one line expected below shows that the reason is not
    // logged again with each scan.
    EXPECT_EQ(AjaCardScanner().deviceCount(), 0);
    const auto lines = recorder.linesTagged("[AJA-SIM]");
    ASSERT_EQ(lines.size(), 1u);
    // The whole text is compared, so the message has to name the file, the entry by its index from
    // 0, the field, the values it takes and the variable to look at.
    EXPECT_EQ(lines[0], "[AJA-SIM] no simulated AJA cards: \"" + path +
                            "\": cards[0].raster: must be \"HD\" (HD only) or \"4K\" (fix the file "
                            "ORVELO_SIMULATED_AJA_CARDS names)");
}

}  // namespace
}  // namespace orvelo::devices::aja
