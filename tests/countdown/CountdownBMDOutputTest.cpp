// The countdown on a DeckLink output, over the simulated DeckLink library: when the settings
// start, keep, restart and stop it, every frame the device is handed carrying the picture of
// the engine's newest state, and each failed start's text as the last error.
#include "countdown/CountdownBMDOutput.h"
#include "countdown/CountdownEngine.h"
#include "settings/AppSettings.h"

#include "../settings/SettingsTestStore.h"
#include "DeckLinkSinkRig.h"
#include "Patience.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace orvelo {
namespace {

const engine::test::SimulatedDeckLinkHook& hook() { return engine::test::simulatedDeckLink(); }

// Two devices with the 1080p modes: persistent IDs 1001 (device 0) and 2002 (device 1).
std::string twoDevices(const std::string& firstExtra = "") {
    // The extra text is spliced in as raw JSON members, such as "faults": {...}, and reaches
    // device 0 alone. Device 1 stays free of faults, so a test can fall back on it.
    const engine::test::DeckLinkDeviceJson first{.extra = firstExtra};
    engine::test::DeckLinkDeviceJson second;
    second.attributes = R"({"peid": 2002})";
    return "[" + first.text() + ", " + second.text() + "]";
}

size_t eventCount(const std::string& prefix, int32_t device = 0) {
    const auto events = hook().events(device);
    // rfind with position 0 tests for a prefix: it can match only at the start of the event, so
    // the mode and flags that follow don't matter.
    return size_t(std::count_if(events.begin(), events.end(),
                                [&](const std::string& event) { return event.rfind(prefix, 0) == 0; }));
}

// Covers the image's whole buffer, so it equals a device frame's checksum only when both have the
// same size and pixel layout.
uint64_t checksumOf(const QImage& picture) {
    return engine::test::simulatedFrameChecksum(picture.constBits(), size_t(picture.sizeInBytes()));
}

class CountdownBMD : public testing::Test {
protected:
    void SetUp() override {
        // The fixture's members, the output included, are built before this runs. The output
        // therefore has to look for its devices when it is enabled, not when it is constructed.
        ASSERT_TRUE(hook().loaded());
        engine::test::useDeckLinkDevices(twoDevices());
        hook().reset();
    }
    void TearDown() override {
        // Destroying the output here, ahead of the other members, lets the checks below see
        // whether it gave back its frames and released its library objects.
        output.reset();
        EXPECT_EQ(hook().framesHeld(0) + hook().framesHeld(1), 0) << "the output goes with its owner";
        EXPECT_EQ(hook().liveObjects(), 0);
    }
    // The rate is fixed at 25, so 250 frames are 10 s and 200 are 8 s. Callers vary the count and
    // the name to get pictures that differ.
    void publishClip(std::int64_t framesLeft, const QString& name) {
        engine.publish(true, true, framesLeft, 25.0, name, QStringLiteral("Next one"), std::nullopt, std::nullopt);
    }

    // Declaration order matters: the settings use the store, the engine uses the settings and the
    // output uses the engine. Destruction runs the other way, so nothing outlives what it refers
    // to.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
    std::unique_ptr<CountdownBMDOutput> output = std::make_unique<CountdownBMDOutput>(engine);
};

TEST_F(CountdownBMD, TheSettingsStartKeepRestartAndStopTheOutput) {
    // The steps share one output and build on each other: the events expected from a step depend
    // on the device and rate the previous one left running, so they can't be reordered or removed
    // singly.
    struct Step {
        const char* name;
        bool enabled;
        const char* id;
        bool use5994;
        bool running;
        // Event lines added on each device by this step.
        std::vector<std::string> device0;
        std::vector<std::string> device1;
    };
    const std::string enable59 = "EnableVideoOutput 'Hp59' flags=0";
    const std::string enable29 = "EnableVideoOutput 'Hp29' flags=0";
    const std::string disable = "DisableVideoOutput";
    // Moving from 1001 to "+2002" at 29.97, for example, must log a disable on device 0 and an
    // Hp29 enable on device 1. The leading plus sign is accepted as part of a decimal number.
    const Step steps[] = {
        {"started at 59.94", true, "1001", true, true, {enable59}, {}},
        {"the same again keeps it untouched", true, "1001", true, true, {}, {}},
        {"another rate restarts it", true, "1001", false, true, {disable, enable29}, {}},
        {"another device moves it", true, "+2002", false, true, {disable}, {enable29}},
        {"disabled", false, "2002", false, false, {}, {disable}},
        {"enabled again", true, "2002", true, true, {}, {enable59}},
        {"an empty ID stops it", true, "", true, false, {}, {disable}},
        {"back on", true, "1001", true, true, {enable59}, {}},
        {"ID 0 stops it", true, "0", true, false, {disable}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Clears the events of earlier steps but leaves the output running, so an untouched output
        // shows up as two empty lists.
        hook().reset();
        output->setEnabled(step.enabled, QString::fromLatin1(step.id), step.use5994);
        EXPECT_EQ(output->isRunning(), step.running);
        // Holds for the stopping steps too: an empty ID or 0 means switched off, not a failed
        // start.
        EXPECT_TRUE(output->lastError().isEmpty());
        for (int device = 0; device < 2; ++device) {
            // Keeps the start and stop events in their order and drops the rest. Comparing whole
            // strings also checks the mode chosen.
            std::vector<std::string> seen;
            for (const std::string& event : hook().events(device))
                if (event.rfind("EnableVideoOutput", 0) == 0 || event == disable) seen.push_back(event);
            EXPECT_EQ(seen, device == 0 ? step.device0 : step.device1) << "device " << device;
        }
    }
}

TEST_F(CountdownBMD, AnIdThatIsNotADecimalNumberStopsTheOutput) {
    // Several of these would give 1001 to a lenient parser, such as the padded ones or 0x3e9,
    // which is 1001 in hexadecimal, and the output would then keep running. 9223372036854775808
    // and -9223372036854775809 each lie one step outside the signed 64-bit range.
    const char* const texts[] = {"abc",
                                 " 1001",
                                 "1001 ",
                                 "+-1001",
                                 "10.01",
                                 "0x3e9",
                                 "-",
                                 "+",
                                 "9223372036854775808",
                                 "-9223372036854775809",
                                 "99999999999999999999"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The previous text stopped the output, so it is started afresh; otherwise there would be
        // no stop to observe.
        output->setEnabled(true, QStringLiteral("1001"), true);
        ASSERT_TRUE(output->isRunning());
        hook().reset();
        output->setEnabled(true, QString::fromLatin1(text), true);
        EXPECT_FALSE(output->isRunning());
        // One disable and no enable shows a plain stop, not a restart on some other device.
        EXPECT_EQ(eventCount("DisableVideoOutput"), 1u);
        EXPECT_EQ(eventCount("EnableVideoOutput"), 0u);
    }
}

TEST_F(CountdownBMD, RunsAtEitherRateOnTheDevicesClock) {
    for (const bool use5994 : {true, false}) {
        SCOPED_TRACE(use5994 ? "59.94" : "29.97");
        // Without this, the 29.97 pass would also find the 59.94 frames and fail on their time
        // scale.
        hook().reset();
        output->setEnabled(true, QStringLiteral("2002"), use5994);
        ASSERT_TRUE(output->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(hook().frames(1).size() >= 12, test::kPatienceMs);
        for (const auto& frame : hook().frames(1)) {
            // The rate is timeScale divided by duration: 60000 / 1001 is about 59.94 and 30000 /
            // 1001 about 29.97.
            EXPECT_EQ(frame.timeScale, use5994 ? 60000 : 30000);
            EXPECT_EQ(frame.duration, 1001);
        }
        output->setEnabled(false, QStringLiteral("2002"), use5994);
    }
}

TEST_F(CountdownBMD, EveryFrameTheDeviceGetsIsTheNewestStatesPicture) {
    publishClip(250, QStringLiteral("First"));
    const std::vector<uint8_t> zeros(size_t(1920) * 1080 * 4, 0);
    const uint64_t black = engine::test::simulatedFrameChecksum(zeros.data(), zeros.size());
    // The expected picture comes from the output's own render(), so this test covers which state
    // reaches the device and when, not how the picture is drawn.
    const uint64_t first = checksumOf(CountdownBMDOutput::render(engine.state()));
    output->setEnabled(true, QStringLiteral("1001"), true);
    ASSERT_TRUE(output->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!hook().frames().empty() && hook().frames().back().checksum == first, test::kPatienceMs);

    publishClip(200, QStringLiteral("Second"));
    const uint64_t second = checksumOf(CountdownBMDOutput::render(engine.state()));
    // If both states drew the same picture, the stage check below couldn't tell a newer frame from
    // an older one.
    ASSERT_NE(second, first);
    QTRY_VERIFY_WITH_TIMEOUT(hook().frames().back().checksum == second, test::kPatienceMs);
    // Eight more frames after the change give a stale picture the chance to turn up.
    const size_t handed = hook().frames().size();
    QTRY_VERIFY_WITH_TIMEOUT(hook().frames().size() >= handed + 8, test::kPatienceMs);

    // The all-zero picture until the first state arrives, then the first state's, then the
    // second's, never back to an older one.
    const uint64_t stages[] = {black, first, second};
    // The stage only moves forward. Black, black, first, second gives 0, 0, 1, 2, while a first
    // after a second finds no match, runs to 3 and fails. A stage may be skipped, so a run with no
    // black frame passes too.
    size_t stage = 0;
    for (const auto& frame : hook().frames()) {
        const uint64_t sum = frame.checksum;
        while (stage < 3 && sum != stages[stage]) ++stage;
        ASSERT_LT(stage, 3u) << "frame at " << frame.displayTime << " carries no state's picture or an older one";
    }
    EXPECT_EQ(stage, 2u);
}

TEST_F(CountdownBMD, AFailedStartShowsItsTextAndALaterChangeTriesAgain) {
    struct Case {
        const char* name;
        std::string devices;
        const char* id;
        QString error;
    };
    // ID 7 matches neither device. The two faults sit on device 0, which is why those cases ask
    // for 1001.
    const Case cases[] = {
        {"no device with that ID", twoDevices(), "7", QStringLiteral("Selected DeckLink output not found")},
        {"output refused", twoDevices(R"("faults": {"refuseOutput": true})"), "1001",
         QStringLiteral("EnableVideoOutput failed \u2014 connector busy or unsupported (is this sub-device free?)")},
        {"frames not made", twoDevices(R"("faults": {"failFrameCreationAt": 3})"), "1001",
         QStringLiteral("Could not start countdown playback on the device")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::useDeckLinkDevices(c.devices);
        // Made anew for each case and read before the retry, so it counts the failed start alone,
        // which must signal exactly once.
        QSignalSpy status(output.get(), &CountdownBMDOutput::statusChanged);
        output->setEnabled(true, QString::fromLatin1(c.id), true);
        EXPECT_FALSE(output->isRunning());
        EXPECT_EQ(output->lastError(), c.error);
        EXPECT_EQ(status.count(), 1);

        engine::test::useDeckLinkDevices(twoDevices());
        // The retry changes the ID as well as the devices, so it is a real change of settings and
        // not a repeat of the failed ones.
        output->setEnabled(true, QStringLiteral("2002"), true);
        EXPECT_TRUE(output->isRunning());
        EXPECT_TRUE(output->lastError().isEmpty()) << "a start that works clears it";
        // Leaves the output stopped, so the next case's single signal comes from its failed start
        // and not from stopping a running output.
        output->setEnabled(false, QStringLiteral("2002"), true);
    }
}

}  // namespace
}  // namespace orvelo
