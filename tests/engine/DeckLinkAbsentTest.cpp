// A machine without the DeckLink driver: no DeckLink outputs, and every DeckLink query
// answers "absent" in its own way, with the operator told once what to install.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/output/decklink/BMDDeviceSink.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// The library is loaded once per process, by whichever case asks first: the missing
// library is named before that, and the whole suite's lines are kept, so that "told once"
// holds whatever order the cases run in.
class DeckLinkAbsent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ORVELO_DECKLINK_LIBRARY", "/nonexistent/libDeckLinkAPI.so", 1);
        suiteLines = new log::Recorder;
    }
    static void TearDownTestSuite() {
        delete suiteLines;
        suiteLines = nullptr;
        unsetenv("ORVELO_DECKLINK_LIBRARY");
    }
    static inline log::Recorder* suiteLines = nullptr;
};

TEST_F(DeckLinkAbsent, EveryQueryAnswersAbsentAndTheLoadIsNotRetried) {
    log::Recorder recorder;

    EXPECT_EQ(zk_output_device_count(), 0);

    char version[16];
    std::memset(version, 'x', sizeof version);
    EXPECT_EQ(zk_get_bmd_driver_status(version, sizeof version), 0);
    EXPECT_STREQ(version, "") << "an empty text is written first";
    EXPECT_EQ(zk_get_bmd_driver_status(nullptr, 0), 0);

    CBMDDeviceDetails details;
    std::memset(&details, 0x5A, sizeof details);
    EXPECT_FALSE(zk_get_bmd_device_details(0, &details));
    EXPECT_EQ(details.persistentID, -1);
    EXPECT_EQ(details.subDeviceIndex, -1);
    EXPECT_STREQ(details.modelName, "");

    char reference[8] = "x";
    EXPECT_EQ(zk_get_genlock_status("bmd:1", reference, sizeof reference), -1);
    EXPECT_STREQ(reference, "");
    EXPECT_EQ(zk_get_genlock_status("bmd", nullptr, 0), -1);

    EXPECT_EQ(suiteLines->linesTagged("[DECKLINK]").size(), 1u) << "the operator is told once";
    EXPECT_TRUE(recorder.linesTagged("[BMD-SINK]").empty());
}

TEST_F(DeckLinkAbsent, TheDeckLinkSinkSaysWhatToInstall) {
    log::Recorder recorder;
    BMDDeviceSink sink(0);
    EXPECT_FALSE(sink.initialize());
    EXPECT_EQ(sink.lastError(), "DeckLink framework not installed \u2014 run Desktop Video installer");
    EXPECT_EQ(
        recorder.linesTagged("[BMD-SINK]"),
        std::vector<std::string>{"[BMD-SINK] DeckLink framework not installed \u2014 run Desktop Video installer"});
    EXPECT_FALSE(sink.configure({1920, 1080, 25, false}));
    EXPECT_FALSE(sink.isDevicePhysicallyPresent());
    EXPECT_EQ(sink.genlockStatus(), "\u2014");
}

TEST_F(DeckLinkAbsent, TheCountdownOutputSaysTheDriversAreMissing) {
    log::Recorder recorder;
    char error[256] = "x";
    EXPECT_FALSE(zk_cd_bmd_start(1001, true, error, sizeof error));
    EXPECT_STREQ(error, "DeckLink drivers not installed");
    EXPECT_EQ(recorder.linesTagged("[CD-BMD]"), std::vector<std::string>{"[CD-BMD] DeckLink drivers not installed"});
    const uint8_t picture[16] = {};
    zk_cd_bmd_update_frame(picture, 1920, 1080);  // no output: ignored, nothing read
    zk_cd_bmd_stop();
    EXPECT_EQ(recorder.linesTagged("[CD-BMD]").size(), 1u) << "nothing ran, so nothing stops";
}

}  // namespace
}  // namespace orvelo::engine
