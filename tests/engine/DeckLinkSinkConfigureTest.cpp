// Bringing a DeckLink sink up on the simulated DeckLink library and configuring it: the
// device found by its iterator position, each failure of the bring-up and of configure
// with its text, the SDI link and connector, the keyer, the pool of frames, presence and
// the reference texts. Every DeckLink object the sink obtained is released.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "engine/output/decklink/BMDDeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// Drives a BMDDeviceSink against a simulated device list written as JSON and judges it from
// outside by three records: its lastError text, the log lines a Recorder collects and the event
// lines the hook keeps of calls on the device. A test opens the sink, sets connector or keying,
// then configures, because those settings are read during configure. The fixture clears the hook
// before each test, and `open` clears it again after initialize, so event comparisons start at
// configure. Loops over cases destroy the sink at the end of each pass, before the next device
// list is installed.
class DeckLinkSinkConfigure : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test starts without the
        // simulated library.
        ASSERT_TRUE(hook().loaded());
        hook().reset();
    }
    void TearDown() override {
        // The sink has to go first: objects it still holds would count as live in the check below.
        sink_.reset();
        EXPECT_EQ(hook().liveObjects(), 0) << "every DeckLink object obtained is released";
    }
    static const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }
    // `extra` is a JSON fragment added to the default device, such as a "faults" entry; when
    // empty, the device stays as it is by default.
    void open(const std::string& extra = "") { open(test::DeckLinkDeviceJson{.extra = extra}); }
    // Installs a list of exactly one device, which is why the sink is built for index 0. The
    // closing reset drops what initialize recorded.
    void open(const test::DeckLinkDeviceJson& device) {
        test::useDeckLinkDevices("[" + device.text() + "]");
        sink_ = std::make_unique<BMDDeviceSink>(0);
        ASSERT_TRUE(sink_->initialize()) << sink_->lastError();
        hook().reset();
    }
    // The device's event lines that begin with one of `prefixes`.
    static std::vector<std::string> eventsStarting(std::initializer_list<std::string> prefixes) {
        std::vector<std::string> kept;
        // rfind from position 0 can match only at the start, so this is a prefix test. Events stay
        // in recorded order, which lets a test check the sequence across several prefixes at once.
        for (const std::string& event : hook().events())
            if (std::any_of(prefixes.begin(), prefixes.end(),
                            [&](const std::string& p) { return event.rfind(p, 0) == 0; }))
                kept.push_back(event);
        return kept;
    }

    std::unique_ptr<BMDDeviceSink> sink_;
};

TEST_F(DeckLinkSinkConfigure, InitializeFindsTheDeviceAtItsIteratorPositionOrSaysWhy) {
    struct Case {
        const char* name;
        std::string devices;
        int32_t index;
        // Empty means initialize must succeed; the same emptiness decides the presence check and
        // the repeated initialize in the loop.
        std::string error;
        std::vector<std::string> lines;
    };
    // A device without output still takes up an iterator position: placed first, it pushes the Duo
    // 2 to index 1.
    const std::string plain = R"({"modelName": "DeckLink Mini Recorder", "output": false})";
    const Case cases[] = {
        {"second device, after one without output",
         "[" + plain + ", " + test::DeckLinkDeviceJson{}.text() + "]",
         1,
         "",
         {"[BMD-SINK] Keying support: internal=1 external=1",
          "[BMD-SINK] Initialized device: DeckLink Duo 2 (index 1)"}},
        {"a device without attributes",
         R"([{"modelName": "DeckLink Mini Monitor", "status": {"busy": 0}}])",
         0,
         "",
         {"[BMD-SINK] Keying support: internal=0 external=0",
          "[BMD-SINK] Initialized device: DeckLink Mini Monitor (index 0)"}},
        {"past the last device",
         "[" + test::DeckLinkDeviceJson{}.text() + "]",
         3,
         "No DeckLink device at index 3",
         {"[BMD-SINK] No DeckLink device at index 3"}},
        {"capture only",
         "[" + plain + "]",
         0,
         "DeckLink device has no output capability",
         {"[BMD-SINK] DeckLink device has no output capability"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::useDeckLinkDevices(c.devices);
        log::Recorder recorder;
        // Declared after the recorder, so it is destroyed first, and its objects are released
        // before the next pass changes the device list.
        BMDDeviceSink sink(c.index);
        EXPECT_EQ(sink.initialize(), c.error.empty());
        EXPECT_EQ(sink.lastError(), c.error);
        // The whole list is compared, so an additional tagged line fails as well as a missing one.
        EXPECT_EQ(recorder.linesTagged("[BMD-SINK]"), c.lines);
        EXPECT_EQ(sink.isDevicePhysicallyPresent(), c.error.empty());
        // Initialize alone never makes the sink ready, even where it succeeds; no format has been
        // configured yet.
        EXPECT_FALSE(sink.isReady());
        if (c.error.empty()) {
            EXPECT_TRUE(sink.initialize()) << "a second initialize is a no-op";
        }
    }
}

TEST_F(DeckLinkSinkConfigure, ConfigureFailuresGiveTheirTextAndLeaveTheDeviceOff) {
    struct Case {
        const char* name;
        std::string extra;
        VideoFormatSpec spec;
        std::string error;
        // The mode is logged as a four-character code in hex: 0x48703235 is 'Hp25'. The error text
        // rounds the rate to two decimals, so 23.976 reads 23.98 there.
        std::string line;
        // False only for the device that refuses output. The frame fault strikes the third
        // creation, i=2 counted from zero, and does not stop the next configure.
        bool laterFormatConfigures;
    };
    const Case cases[] = {
        {"raster without a display mode",
         "",
         {2048, 1080, 25, false},
         "Unsupported display mode 2048x1080@25.000",
         "[BMD-SINK] Unsupported display mode 2048x1080@25.000",
         true},
        {"output refused",
         R"("faults": {"refuseOutput": true})",
         {1920, 1080, 25, false},
         "This device can't output 1920x1080 @ 25.00 fps \u2014 choose a different Format in Settings \u2192 Output "
         "(or the output is in use by another app)",
         "[BMD-SINK] EnableVideoOutput failed hr=0x80000008 mode=0x48703235",
         false},
        {"mode the device lacks",
         "",
         {1920, 1080, 23.976, false},
         "This device can't output 1920x1080 @ 23.98 fps \u2014 choose a different Format in Settings \u2192 Output "
         "(or the output is in use by another app)",
         "[BMD-SINK] EnableVideoOutput failed hr=0x80000003 mode=0x32337073",
         true},
        {"third frame not made",
         R"("faults": {"failFrameCreationAt": 2})",
         {1920, 1080, 25, false},
         "CreateVideoFrame failed",
         "[BMD-SINK] CreateVideoFrame failed (i=2 hr=0x80000002)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.extra);
        log::Recorder recorder;
        EXPECT_FALSE(sink_->configure(c.spec));
        EXPECT_EQ(sink_->lastError(), c.error);
        EXPECT_TRUE(recorder.contains(c.line)) << c.line;
        EXPECT_FALSE(sink_->isReady());
        EXPECT_FALSE(sink_->writeFrame(nullptr, nullptr, 0));
        EXPECT_FALSE(sink_->writeIdleFrame());
        // In the third-frame case two frames already exist when creation fails; they must be given
        // back too.
        EXPECT_EQ(hook().framesHeld(), 0);
        const auto enables = eventsStarting({"EnableVideoOutput", "DisableVideoOutput"});
        // Here the failure comes after video output was enabled, so the last of the two kinds of
        // event has to be the disable.
        if (c.error == "CreateVideoFrame failed") {
            ASSERT_FALSE(enables.empty());
            EXPECT_EQ(enables.back(), "DisableVideoOutput") << "video output goes off again";
        }
        // A format the device plays configures next, unless the device refuses every output.
        EXPECT_EQ(sink_->configure({1920, 1080, 50, false}), c.laterFormatConfigures) << sink_->lastError();
        // Without this, the next `open` would change the device list while the old sink still held
        // its objects.
        sink_.reset();
    }
}

TEST_F(DeckLinkSinkConfigure, AudioRefusedLeavesVideoGoing) {
    open(R"("faults": {"refuseAudio": true})");
    log::Recorder recorder;
    ASSERT_TRUE(sink_->configure({1920, 1080, 25, false}));
    EXPECT_TRUE(recorder.contains("[BMD-SINK] EnableAudioOutput failed hr=0x80000008 (continuing without audio)"));
    // At 25 fps each frame carries 48000 / 25 = 1920 samples, so all five cadence entries are
    // equal. The cadence is worked out even though audio was refused.
    EXPECT_TRUE(
        recorder.contains("[BMD-SINK] Configured: 1920x1080 @ 25.000 fps, timeBase=1000/25000, "
                          "mode=0x48703235, cadence=[1920,1920,1920,1920,1920]"));
    // Refused audio is only logged; lastError stays empty because configure succeeded.
    EXPECT_EQ(sink_->lastError(), "");
    EXPECT_TRUE(sink_->writeIdleFrame());
}

TEST_F(DeckLinkSinkConfigure, LinkAndConnectorAreWrittenBeforeVideoIsEnabled) {
    open();
    sink_->setOutputConnector(2);
    ASSERT_TRUE(sink_->configure({7680, 4320, 25, false})) << sink_->lastError();
    ASSERT_TRUE(sink_->configure({1920, 1080, 25, false})) << sink_->lastError();
    // The second configure turns video off before it writes the settings and enables the new mode.
    // The link value changes with the raster, while connector 2, set once, is written both times.
    const std::vector<std::string> expected = {
        "SetInt 'solc' 0x6c63716c", "SetInt 'vocn' 0x2", "EnableVideoOutput '8k25' flags=4", "DisableVideoOutput",
        "SetInt 'solc' 0x6c63736c", "SetInt 'vocn' 0x2", "EnableVideoOutput 'Hp25' flags=4"};
    EXPECT_EQ(eventsStarting({"SetInt", "EnableVideoOutput", "DisableVideoOutput"}), expected);

    // Only the connector changed: the configuration in force stands.
    hook().reset();
    sink_->setOutputConnector(1);
    log::Recorder recorder;
    // 25.004 is close enough to the configured 25 to count as the same format, so configure
    // returns true without touching the device, and connector 1 is not written.
    EXPECT_TRUE(sink_->configure({1920, 1080, 25.004, false}));
    EXPECT_TRUE(hook().events().empty());
    EXPECT_TRUE(recorder.lines().empty());

    // A connector the device lacks is logged, and the configuration goes on.
    sink_->setOutputConnector(16);
    // 50 fps is a different format, so this configure runs in full and tries the connector; 16
    // appears as 0x10 in the log.
    EXPECT_TRUE(sink_->configure({1920, 1080, 50, false}));
    EXPECT_TRUE(recorder.contains("[BMD-SINK] output connector 0x10 not applied (hr=0x80000003)"));
}

TEST_F(DeckLinkSinkConfigure, KeyingTakesBgraFramesAndTheKeyerWhereTheDeviceHasThem) {
    struct Case {
        const char* name;
        test::DeckLinkDeviceJson device;
        bool external;
        bool keyFill;
        std::vector<std::string> keyerEvents;
        // BGRA needs a clip with a key and a device whose attributes allow keying. The last case
        // shows that a missing keyer object does not change this choice: the frames stay BGRA.
        std::string frames;
        std::string line;
    };
    const Case cases[] = {
        {"external keyer",
         {},
         true,
         true,
         {"Keyer Enable external", "Keyer SetLevel 255"},
         "CreateVideoFrame 1920x1080 'BGRA'",
         "[BMD-SINK] Keyer EXTERNAL enable hr=0x0 (fill=first SDI out, key=paired SDI out)"},
        {"internal keyer",
         {},
         false,
         true,
         {"Keyer Enable internal", "Keyer SetLevel 255"},
         "CreateVideoFrame 1920x1080 'BGRA'",
         "[BMD-SINK] Keyer INTERNAL enable hr=0x0 (fill=first SDI out, key=paired SDI out)"},
        {"no key in the clip", {}, true, false, {"Keyer Disable"}, "CreateVideoFrame 1920x1080 'v210'", ""},
        {"a device that cannot key",
         {.attributes = R"({"keyi": false, "keye": false})", .extra = ""},
         true,
         true,
         {},
         "CreateVideoFrame 1920x1080 'v210'",
         ""},
        {"keying without a keyer",
         {.extra = R"("keyer": false)"},
         true,
         true,
         {},
         "CreateVideoFrame 1920x1080 'BGRA'",
         "[BMD-SINK] Keying requested but IDeckLinkKeyer unavailable \u2014 continuing without"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.device);
        // Keying is requested in every case, before configure picks the frame format; only the
        // device, the keyer kind and the clip's key vary.
        sink_->setKeying(true, c.external);
        log::Recorder recorder;
        ASSERT_TRUE(sink_->configure({1920, 1080, 25, c.keyFill})) << sink_->lastError();
        EXPECT_EQ(eventsStarting({"Keyer"}), c.keyerEvents);
        // Six creations, all in one format: the pool size that deviceBufferCapacity reports.
        EXPECT_EQ(eventsStarting({"CreateVideoFrame"}), std::vector<std::string>(6, c.frames));
        if (!c.line.empty()) {
            EXPECT_TRUE(recorder.contains(c.line)) << c.line;
        }
        // The idle buffer is built on this write, so the log check below depends on it.
        EXPECT_TRUE(sink_->writeIdleFrame());
        if (c.frames.find("BGRA") != std::string::npos) {
            EXPECT_TRUE(recorder.contains("[BMD-SINK] Idle buffer rebuilt (1920x1080, keying: transparent black)"));
        }
        sink_.reset();
    }
}

TEST_F(DeckLinkSinkConfigure, SupportedFormatsPresenceAndReferenceTexts) {
    struct Case {
        const char* name;
        // "refl" true gives Locked, false gives Unlocked, and leaving it out gives the text for no
        // reference input.
        std::string status;
        std::string genlock;
    };
    const Case cases[] = {
        {"locked", R"({"busy": 0, "refl": true})", "Locked"},
        {"unlocked", R"({"busy": 0, "refl": false})", "Unlocked"},
        {"no reference input", R"({"busy": 0})", "No ref input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sink that was never initialized answers all three questions without a device: a dash,
        // not present, nothing supported.
        BMDDeviceSink closed(0);
        EXPECT_EQ(closed.genlockStatus(), "\u2014");
        EXPECT_FALSE(closed.isDevicePhysicallyPresent());
        EXPECT_FALSE(closed.supportsOutputFormat({1920, 1080, 25, false}));
        open(test::DeckLinkDeviceJson{.status = c.status, .extra = ""});
        EXPECT_EQ(sink_->genlockStatus(), c.genlock);
        EXPECT_TRUE(sink_->isDevicePhysicallyPresent());
        EXPECT_TRUE(sink_->supportsOutputFormat({1920, 1080, 25, false}));
        EXPECT_TRUE(sink_->supportsOutputFormat({1920, 1080, 25, true}));
        // These are the two formats that also fail in configure: the device lacks the 23.976 mode,
        // and 2048x1080 at 25 has no display mode.
        EXPECT_FALSE(sink_->supportsOutputFormat({1920, 1080, 23.976, false}));
        EXPECT_FALSE(sink_->supportsOutputFormat({2048, 1080, 25, false}));
        EXPECT_TRUE(sink_->supportsKeying(true));
        // The capacity is already known here, though no format has been configured and no pool
        // made.
        EXPECT_EQ(sink_->deviceBufferCapacity(), 6);
        sink_.reset();
    }
}

}  // namespace
}  // namespace orvelo::engine
