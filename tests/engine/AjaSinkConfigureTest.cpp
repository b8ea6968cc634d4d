// The AJA sink's configure on simulated cards: the wire plan each 4K transport and card
// gives (with crosspoints the card cannot route), the short-circuit for the running
// format, connectors and multi-format mode handed back, audio, reference and the
// user-defaults keys a run leaves when the card goes away under it.

#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "AjaSinkRig.h"
#include "devices/aja/SimulatedAjaCard.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using devices::aja::AjaAudioSystem;
using devices::aja::AjaAutoCirculateState;
using devices::aja::AjaChannel;
using devices::aja::AjaInputCrosspoint;
using devices::aja::AjaOutputCrosspoint;
using devices::aja::AjaReferenceSource;
using devices::aja::channelFromNumber;

// The two 25 fps specs map to card formats 10 and 85 in the logged lines below. The 59.94 one is
// there for its rate: on the same transport it moves a UHD raster from 6G to 12G, or from 2SI
// dual-link to quad-link.
constexpr VideoFormatSpec kHd25{1920, 1080, 25.0};
constexpr VideoFormatSpec kUhd25{3840, 2160, 25.0};
constexpr VideoFormatSpec kUhd5994{3840, 2160, 59.94};

// Reads the transmit enables back from the card and packs them as bit (connector - 1), the layout
// wirePlanTransmitMask uses: SDI3 alone gives 0x4, all four give 0xF. An enable that cannot be
// read counts as off, so 0 does not by itself prove that the card answered.
uint32_t transmittingMask(const devices::aja::SimulatedAjaCard& card) {
    uint32_t mask = 0;
    for (int connector = 1; connector <= 4; ++connector) {
        if (card.sdiTransmitEnable(channelFromNumber(connector)).value_or(false)) mask |= 1u << (connector - 1);
    }
    return mask;
}

// False both when the channel is in another state and when the card gives no status at all, so a
// false result after an unplug says nothing about the output itself.
bool outputRuns(const devices::aja::SimulatedAjaCard& card) {
    const auto status = card.autoCirculateStatus(AjaChannel::Channel1);
    return status && status->state == AjaAutoCirculateState::Running;
}

// Virtual register 10396 carries the card's 4K transport setting and, with the rate and the card's
// routing abilities, decides the plan. HD ignores it. The rows with faults or reduced abilities
// check the fallbacks: quad-link falls to one 12G cable, while dual-link first tries SDI1+SDI2 in
// place of SDI3+SDI4.
TEST(AjaSinkConfigure, ChoosesTheWirePlanFromTransportAndCard) {
    const struct {
        const char* what;
        std::string cardJson;
        // Any value from 0 up is written to the settings, even one the sink will not accept. The
        // row with 6 depends on that: 6 is out of range, so the card's own setting of 1 decides
        // and the plan is Square Division.
        int64_t transportOverride;  // -1 = none
        VideoFormatSpec spec;
        AjaWirePlan plan;
        // Matched as part of a line, so a row may give just the tail that matters, such as
        // "(Quarter, 1 wire)".
        const char* logged;
    } cases[] = {
        {"HD", "{}", -1, kHd25, AjaWirePlan::HdOnSdi3, "[AJA-SINK] routing: HD on SDI3 (fmt=10)"},
        {"quad, two wires", R"({"virtualRegisters": {"10396": 1}})", -1, kUhd25, AjaWirePlan::SquareDivision,
         "[AJA-SINK] 4K transport 1 (Quad, 2 wires) -> Square Division, SDI1-4"},
        {"quad, four wires", R"({"virtualRegisters": {"10396": 2}})", -1, kUhd25, AjaWirePlan::SquareDivision,
         "[AJA-SINK] routing: Square Division, SDI1-4 (fmt=85)"},
        {"auto, high rate", R"({"virtualRegisters": {"10396": 0}})", -1, kUhd5994, AjaWirePlan::SingleCable12G,
         "[AJA-SINK] 4K transport 0 (Auto) -> single cable 12G on SDI3"},
        {"auto", "{}", -1, kUhd25, AjaWirePlan::SingleCable6G, "-> single cable 6G on SDI3"},
        {"quarter", R"({"virtualRegisters": {"10396": 4}})", -1, kUhd25, AjaWirePlan::SingleCable6G,
         "(Quarter, 1 wire)"},
        {"2SI, high rate", R"({"virtualRegisters": {"10396": 3}})", -1, kUhd5994, AjaWirePlan::QuadLink3GLevelA,
         "[AJA-SINK] 4K transport 3 (2SI) -> 2SI quad-link 3G Level A, SDI1-4 (b300 and earlier ignored 2SI and drove "
         "one 12G/6G cable on SDI3; to get that back: with ORVELO closed, add \"AJA4KTransportOverride\": {\"i\": "
         "\"5\"} to ~/.config/orvelo/settings.json, or set the AJA Control Panel to 12G/6G 1 wire)"},
        {"2SI, high rate, a mux route missing",
         R"({"virtualRegisters": {"10396": 3}, "faults": {"unroutable": [["SDIOut1Input", "425Mux1AYUV"]]}})", -1,
         kUhd5994, AjaWirePlan::SingleCable12G,
         "[AJA-SINK] 2SI multi-cable could not be routed \u2014 using single cable 12G on SDI3"},
        {"2SI", R"({"virtualRegisters": {"10396": 3}})", -1, kUhd25, AjaWirePlan::DualLink3GLevelBSdi34,
         "-> 2SI dual-link 3G Level B, SDI3+SDI4"},
        {"2SI, SDI 3 and 4 unroutable",
         R"({"virtualRegisters": {"10396": 3}, "faults": {"unroutable": [["SDIOut3InputDS2", "425Mux1BYUV"]]}})", -1,
         kUhd25, AjaWirePlan::DualLink3GLevelBSdi12,
         "[AJA-SINK] 2SI dual-link 3G Level B, SDI3+SDI4: the card cannot connect SDIOut3InputDS2 <- 425Mux1BYUV"},
        {"2SI on a card that routes 12G", R"({"virtualRegisters": {"10396": 3}, "twelveGRouting": true})", -1, kUhd25,
         AjaWirePlan::SingleCable6G,
         "[AJA-SINK] 2SI multi-cable is not routable on this device (12gRouting=1 425mux=1 sdiOuts=4) \u2014 using "
         "single cable 6G on SDI3"},
        {"2SI without muxes", R"({"virtualRegisters": {"10396": 3}, "2SI": false})", -1, kUhd25,
         AjaWirePlan::SingleCable6G, "(12gRouting=0 425mux=0 sdiOuts=4)"},
        {"2SI with three SDI outputs", R"({"virtualRegisters": {"10396": 3}, "sdiOutputs": 3})", -1, kUhd25,
         AjaWirePlan::SingleCable6G, "(12gRouting=0 425mux=1 sdiOuts=3)"},
        {"override", R"({"virtualRegisters": {"10396": 3}})", 5, kUhd25, AjaWirePlan::SingleCable6G,
         "[AJA-SINK] 4K transport 5 (12G/6G, 1 wire, app override) -> single cable 6G on SDI3"},
        {"override out of range", R"({"virtualRegisters": {"10396": 1}})", 6, kUhd25, AjaWirePlan::SquareDivision,
         "[AJA-SINK] 4K transport 1 (Quad, 2 wires) -> Square Division, SDI1-4"},
        {"2SI by override has no hint", "{}", 3, kUhd25, AjaWirePlan::DualLink3GLevelBSdi34,
         "[AJA-SINK] 4K transport 3 (2SI, app override) -> 2SI dual-link 3G Level B, SDI3+SDI4"},
    };
    // Each row gets its own rig, so an override, a fault or a connector left transmitting by one
    // row cannot decide the plan of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::AjaSinkRig rig(c.cardJson);
        // Written before the sink exists, so the override is in place whenever the sink reads its
        // settings.
        if (c.transportOverride >= 0) rig.settings().writeInteger("AJA4KTransportOverride", c.transportOverride);
        const auto sink = rig.makeSink();
        // Has to be in place before initialize and configure, because the transport and routing
        // lines are matched after both have run.
        log::Recorder recorder;
        ASSERT_TRUE(sink->initialize());
        ASSERT_TRUE(sink->configure(c.spec)) << sink->lastError();
        EXPECT_TRUE(sink->isReady());
        EXPECT_EQ(sink->wirePlan(), c.plan);
        // Compares what the card really transmits with what the plan claims. The mask values
        // themselves are pinned in AjaSinkFormatTest.cpp, so a wrong mask there cannot hide behind
        // agreement here.
        EXPECT_EQ(transmittingMask(rig.card()), wirePlanTransmitMask(c.plan));
        EXPECT_TRUE(test::anyLineContains(recorder, c.logged));
        // How to get the old single cable back is said only when the card's own setting chose 2SI.
        EXPECT_EQ(test::anyLineContains(recorder, "b300 and earlier"),
                  isMultiLink2siPlan(c.plan) && c.transportOverride < 0);
        EXPECT_TRUE(outputRuns(rig.card()));
    }
}

// Legacy routing must leave alone what the normal path tidies up. The test plants a stale
// second-stream connection first, then checks that configure neither clears it nor stores a
// transmit key, although the transport asks for 2SI.
TEST(AjaSinkConfigure, LegacyRoutingDrives2siAsOneCableWithoutBookkeeping) {
    test::AjaSinkRig rig(R"({"virtualRegisters": {"10396": 3}})");
    rig.settings().writeBool("AJAOutputLegacyRouting", true);
    rig.card().connect(AjaInputCrosspoint::SdiOut3InputDs2, AjaOutputCrosspoint::FrameBuffer2Yuv, false);
    const auto sink = rig.makeSink();
    log::Recorder recorder;
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure(kUhd25));
    EXPECT_EQ(sink->wirePlan(), AjaWirePlan::SingleCable6G);
    EXPECT_TRUE(
        recorder.contains("[AJA-SINK] legacy routing: 2SI is driven as a single cable on SDI3, as before b302"));
    EXPECT_TRUE(
        recorder.contains("[AJA-SINK] AJAOutputLegacyRouting is set: card written as b300 did (no "
                          "second-stream clearing, no connector bookkeeping, SDI Out 1 embedder only)"));
    // The planted connection survives. ClearsASecondStreamAnotherProgramLeftConnected plants the
    // same one without the legacy setting and expects Black here.
    EXPECT_EQ(rig.card().connectedOutput(AjaInputCrosspoint::SdiOut3InputDs2), AjaOutputCrosspoint::FrameBuffer2Yuv);
    // Checks that the key has no stored value. With no record of the connectors, a later run has
    // nothing to tell it which ones this run switched on.
    EXPECT_FALSE(rig.settings().readInteger(rig.keyOf("AJATransmitSwitchedOn")));
    EXPECT_EQ(transmittingMask(rig.card()), 0x4u);
}

// A plain HD plan feeds only SDI3's first input, so a connection left on its second one would not
// be overwritten by the new route. It needs a clearing step of its own, which is what this test
// watches.
TEST(AjaSinkConfigure, ClearsASecondStreamAnotherProgramLeftConnected) {
    test::AjaSinkRig rig;
    rig.card().connect(AjaInputCrosspoint::SdiOut3InputDs2, AjaOutputCrosspoint::FrameBuffer2Yuv, false);
    const auto sink = rig.makeSink();
    log::Recorder recorder;
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure(kHd25));
    EXPECT_TRUE(recorder.contains("[AJA-SINK] SDIOut3 second stream was left on FrameBuffer2YUV \u2014 cleared"));
    EXPECT_EQ(rig.card().connectedOutput(AjaInputCrosspoint::SdiOut3InputDs2), AjaOutputCrosspoint::Black);
}

// Configure compares card formats, not specs, so asking again for what already runs must not
// disturb the output. A transport changed in the meantime is only announced, once, and waits for
// the next real change of format.
TEST(AjaSinkConfigure, TheRunningFormatAgainIsANoOpThatAnnouncesANewTransportOnce) {
    test::AjaSinkRig rig(R"({"virtualRegisters": {"10396": 3}})");
    const auto sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure(kUhd25));
    // Sampled before the repeated calls. A lower count afterwards would mean that the output had
    // been started afresh.
    const auto processedBefore = rig.card().autoCirculateStatus(AjaChannel::Channel1)->framesProcessed;

    // Changes the card's transport from 2SI to one 12G/6G wire while the dual-link output is
    // running, as a change made outside the sink would.
    rig.card().setVirtualRegister(10396, 5);
    log::Recorder recorder;
    // 25.05 differs from 25.0 but still selects card format 85, so the call short-circuits. The
    // second call, with the exact spec, shows that the transport notice is not repeated.
    EXPECT_TRUE(sink->configure({3840, 2160, 25.05}));
    EXPECT_TRUE(sink->configure(kUhd25));
    EXPECT_TRUE(recorder.contains("[AJA-SINK] configure: format already matches (3840x2160 @ 25.050 fps), no-op"));
    EXPECT_TRUE(test::anyLineContains(recorder, "(was 85, short-circuit (no device change))"));
    EXPECT_FALSE(test::anyLineContains(recorder, "full reconfigure"));
    EXPECT_FALSE(test::anyLineContains(recorder, "[AJA-SINK] configured:"));
    // The stored spec stays the one the output was set up with; the 25.05 from the short-circuited
    // call must not replace it.
    EXPECT_EQ(sink->currentSpec().fps, 25.0);
    EXPECT_EQ(sink->wirePlan(), AjaWirePlan::DualLink3GLevelBSdi34);
    EXPECT_TRUE(outputRuns(rig.card()));
    EXPECT_GE(rig.card().autoCirculateStatus(AjaChannel::Channel1)->framesProcessed, processedBefore);
    int announcements = 0;
    // Compares whole lines and counts them, since a contains check would also pass if both
    // configure calls had announced the change.
    for (const std::string& line : recorder.linesTagged("[AJA-SINK]")) {
        if (line ==
            "[AJA-SINK] 4K transport is now 5 (12G/6G, 1 wire) but the output is still running '2SI dual-link "
            "3G Level B, SDI3+SDI4' (set up for 3, 2SI). It takes effect the next time the output is "
            "re-engaged or the output format changes.")
            ++announcements;
    }
    EXPECT_EQ(announcements, 1);

    // A new format takes the new transport.
    ASSERT_TRUE(sink->configure(kUhd5994));
    // At 59.94 the card format changes, so configure runs in full and reads transport 5, which
    // gives 12G. Had it kept the 2SI setting, the plan would have been quad-link.
    EXPECT_EQ(sink->wirePlan(), AjaWirePlan::SingleCable12G);
}

// Three results are checked for each format: the embedded channel count, 8 for the 2K raster at 24
// fps and 16 for the other two; the reference source; and the summary line. A reference that is
// present but of the wrong clock family must be treated like none, so the output free-runs.
TEST(AjaSinkConfigure, AudioChannelsAndReferenceFollowTheFormat) {
    const struct {
        // An empty string means no reference signal, and the rig is then built from "{}" without
        // the key.
        const char* reference;
        VideoFormatSpec spec;
        uint32_t channels;
        AjaReferenceSource source;
        const char* logged;
    } cases[] = {
        {"", {2048, 1080, 24.0}, 8, AjaReferenceSource::FreeRun, "[AJA-SINK] reference: FREERUN (no genlock present)"},
        {"1080i50", kHd25, 16, AjaReferenceSource::External,
         "[AJA-SINK] reference: EXTERNAL (genlock present, refFmt=1)"},
        {"1080i59.94", kUhd25, 16, AjaReferenceSource::FreeRun,
         "[AJA-SINK] reference: FREERUN \u2014 genlock present (refFmt=2) but its clock family can't lock output "
         "fmt=85; free-running instead of letting the output hunt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        test::AjaSinkRig rig(*c.reference ? std::string(R"({"reference": ")") + c.reference + R"("})" : "{}");
        const auto sink = rig.makeSink();
        log::Recorder recorder;
        ASSERT_TRUE(sink->initialize());
        ASSERT_TRUE(sink->configure(c.spec));
        EXPECT_EQ(rig.card().numberAudioChannels(AjaAudioSystem::System1), c.channels);
        EXPECT_EQ(rig.card().currentReference(), c.source);
        EXPECT_TRUE(recorder.contains(c.logged));
        // Builds the expected summary from the case and from selectFormat, so a change to the
        // format table does not break this line. The ring of 15 and audio system 0 are fixed for
        // all three cases.
        EXPECT_TRUE(recorder.contains(
            log::format("[AJA-SINK] configured: %dx%d @ %.3f fps -> NTV2 fmt %d, ring=15, audioSys=0 ch=%u",
                        c.spec.width, c.spec.height, c.spec.fps,
                        int(AJADeviceSink::selectFormat(c.spec.width, c.spec.height, c.spec.fps)), c.channels)));
        EXPECT_EQ(sink->currentSpec().width, c.spec.width);
        // Every SDI output the plan feeds embeds the sink's audio system.
        for (int connector = 1; connector <= 4; ++connector) {
            // Uses the routed mask, not the transmit mask. With UHD at 25 fps on one 6G cable only
            // SDI3 transmits (0x4), yet all four outputs are fed (0xF), and all four must embed
            // the audio.
            if (wirePlanRoutedMask(sink->wirePlan()) & (1u << (connector - 1))) {
                EXPECT_EQ(rig.card().audioOutputEmbedder(channelFromNumber(connector)), true) << connector;
            }
        }
    }
}

// Follows the two settings keys through their whole life. Configure records what it changed on the
// card, a smaller plan trims that record, and shutdown uses it to undo the changes and then
// removes it.
TEST(AjaSinkConfigure, ConnectorsLeavingThePlanAreSwitchedOffAndEverythingIsGivenBack) {
    test::AjaSinkRig rig(R"({"virtualRegisters": {"10396": 3}, "multiFormatOn": true})");
    const std::string transmitKey = rig.keyOf("AJATransmitSwitchedOn");
    const std::string multiFormatKey = rig.keyOf("AJAMultiFormatWasOn");
    const auto sink = rig.makeSink();
    log::Recorder recorder;
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure(kUhd5994));
    EXPECT_EQ(sink->wirePlan(), AjaWirePlan::QuadLink3GLevelA);
    // The key holds the mask of connectors the sink switched on, here SDI1-4. It is stored while
    // the output runs, so that a run that ends badly still leaves a record.
    EXPECT_EQ(rig.settings().readInteger(transmitKey), 0xF);
    EXPECT_EQ(rig.settings().readBool(multiFormatKey), true);
    EXPECT_EQ(rig.card().multiFormatMode(), false);
    EXPECT_TRUE(
        recorder.contains("[AJA-SINK] multi-format mode was on \u2014 switched off for 2SI multi-cable, put "
                          "back when the output is released"));

    ASSERT_TRUE(sink->configure(kHd25));
    // Going from quad-link to HD drops bits 0, 1 and 3: 0xF becomes 0x4, both on the card and in
    // the key. A stale 0xF in the key would claim connectors the sink no longer drives.
    EXPECT_EQ(transmittingMask(rig.card()), 0x4u);
    EXPECT_EQ(rig.settings().readInteger(transmitKey), 0x4);
    for (const int connector : {1, 2, 4})
        EXPECT_TRUE(recorder.contains(
            log::format("[AJA-SINK] SDI%d is not part of 'HD on SDI3' \u2014 transmit off", connector)));

    sink->shutdown();
    EXPECT_EQ(transmittingMask(rig.card()), 0u);
    // The key must be gone, not merely 0, because a stored value is what tells the next run there
    // is something to clean up.
    EXPECT_FALSE(rig.settings().readInteger(transmitKey));
    EXPECT_FALSE(rig.settings().readBool(multiFormatKey));
    EXPECT_EQ(rig.card().multiFormatMode(), true);
    EXPECT_FALSE(outputRuns(rig.card()));
    // The channel must be released completely, with the interrupt subscription, the enable and the
    // mode all given up, so that nothing of this run stays claimed.
    const auto channel = rig.card().channelSettings(AjaChannel::Channel1);
    EXPECT_FALSE(channel.subscribed);
    EXPECT_FALSE(channel.enabled);
    EXPECT_EQ(channel.mode, devices::aja::AjaMode::Invalid);
    EXPECT_FALSE(sink->isReady());
}

// The rig outlives both sinks, so the card state and settings carry over as they would between two
// launches. Keys may be removed only once the card has really been put back.
TEST(AjaSinkConfigure, ACardGoneAtShutdownLeavesTheKeysForTheNextRun) {
    test::AjaSinkRig rig(R"({"virtualRegisters": {"10396": 3}, "multiFormatOn": true})");
    const std::string transmitKey = rig.keyOf("AJATransmitSwitchedOn");
    const std::string multiFormatKey = rig.keyOf("AJAMultiFormatWasOn");
    {
        // The inner scope destroys the first sink before the second one is made, so the two never
        // hold the card together.
        const auto firstRun = rig.makeSink();
        ASSERT_TRUE(firstRun->initialize());
        ASSERT_TRUE(firstRun->configure(kUhd5994));
        // Unplugged after configure and before shutdown, so both keys are already stored when the
        // writes that would undo the changes fail.
        rig.card().setPluggedIn(false);
        log::Recorder recorder;
        firstRun->shutdown();
        EXPECT_TRUE(
            recorder.contains("[AJA-SINK] could not put multi-format mode back (device gone?) \u2014 will retry "
                              "at the next launch"));
    }
    EXPECT_EQ(rig.settings().readInteger(transmitKey), 0xF);
    EXPECT_EQ(rig.settings().readBool(multiFormatKey), true);

    rig.card().setPluggedIn(true);
    const auto nextRun = rig.makeSink();
    ASSERT_TRUE(nextRun->initialize());
    // Initialize alone puts multi-format mode back and drops its key. The transmit key stays,
    // since the connectors are dealt with later, at shutdown.
    EXPECT_EQ(rig.card().multiFormatMode(), true);
    EXPECT_FALSE(rig.settings().readBool(multiFormatKey));
    EXPECT_EQ(rig.settings().readInteger(transmitKey), 0xF);
    // This sink was never configured, so the stored 0xF is its only knowledge of the four
    // connectors it has to switch off.
    nextRun->shutdown();
    EXPECT_EQ(transmittingMask(rig.card()), 0u);
    EXPECT_FALSE(rig.settings().readInteger(transmitKey));
}

// Covers the calls that need a running output, in order: refusals before opening and before a
// format is set, deadlines on the card's frame grid, then restarts with the card present, gone and
// back.
TEST(AjaSinkConfigure, RestartsTheOutputAndFindsItsFrameGrid) {
    test::AjaSinkRig rig;
    const auto sink = rig.makeSink();
    // 0 stands for "no deadline", so a caller has to test for it before using the value as a time.
    EXPECT_EQ(sink->alignedPlayDeadlineWallNs(100), 0) << "not opened";
    EXPECT_FALSE(sink->configure(kHd25)) << "not opened";
    ASSERT_TRUE(sink->initialize());
    EXPECT_EQ(sink->alignedPlayDeadlineWallNs(100), 0) << "no format yet";
    ASSERT_TRUE(sink->configure(kHd25));

    // The clock is read before the call, so the lower bound holds however long the call waits for
    // the card.
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const int64_t before = int64_t(wall.tv_sec) * 1'000'000'000 + wall.tv_nsec;
    const int64_t deadline = sink->alignedPlayDeadlineWallNs(100);
    // One frame at 25 fps: 1,000,000,000 / 25 = 40,000,000 ns. With the 100 ms lead, the deadline
    // may lie between 120 ms and 700 ms after the clock reading.
    constexpr int64_t kPeriod = 40'000'000;
    EXPECT_GE(deadline, before + 100'000'000 + kPeriod / 2);
    // At most one frame to the interrupt, one to the grid past the lead, half a frame, and
    // room for a busy machine.
    EXPECT_LE(deadline, before + 100'000'000 + 2 * kPeriod + kPeriod / 2 + 500'000'000);
    // Later deadlines are read from the grid found, without waiting for the card again (an
    // operator's command asks on the main thread): a card that answers no wait still gives
    // one, on the same grid.
    ASSERT_TRUE(rig.card().unsubscribeOutputVerticalEvent(devices::aja::AjaChannel::Channel1));
    const int64_t later = sink->alignedPlayDeadlineWallNs(100);
    EXPECT_GT(later, 0);
    // Both deadlines sit at the same offset within a frame, so their difference is a whole number
    // of 40 ms periods, and 0 if both fall on the same frame.
    EXPECT_EQ((later - deadline) % kPeriod, 0) << "off the grid by " << (later - deadline) % kPeriod << " ns";
    // Restores the subscription taken away above, so the restarts that follow run on a channel in
    // its normal state.
    ASSERT_TRUE(rig.card().subscribeOutputVerticalEvent(devices::aja::AjaChannel::Channel1));

    sink->flushPendingFrames();
    sink->resetAudioOutput();
    EXPECT_TRUE(outputRuns(rig.card()));
    rig.card().setPluggedIn(false);
    log::Recorder recorder;
    sink->resetAudioOutput();
    EXPECT_TRUE(recorder.contains("[AJA-SINK] resetAudioOutput: AC restart failed"));
    // A failed restart does not make the sink unready. It keeps its format, which lets the next
    // configure bring the output back without a new initialize.
    EXPECT_TRUE(sink->isReady()) << "the next configure restarts the output";
    rig.card().setPluggedIn(true);
    EXPECT_TRUE(sink->configure(kHd25));
    // The format is still 10, so the device setup is skipped, but the "configured:" line shows
    // that configure went on to start the output. With a running output, the same request ends as
    // a no-op without that line.
    EXPECT_TRUE(test::anyLineContains(recorder, "(was 10, short-circuit (no device change))"));
    EXPECT_TRUE(test::anyLineContains(recorder, "[AJA-SINK] configured: 1920x1080 @ 25.000 fps"));
    EXPECT_TRUE(outputRuns(rig.card()));
}

}  // namespace
}  // namespace orvelo::engine
