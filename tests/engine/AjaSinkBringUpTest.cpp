// The AJA sink's bring-up on simulated cards: every refusal with its text, the stream
// lease held by another copy of the program (running or dead, each a real child
// process), the repair of what a run that did not exit cleanly left on the card, and
// the shutdown that gives the card and the user-defaults keys back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "AjaSinkRig.h"
#include "devices/aja/SimulatedAjaCard.h"
#include "engine/output/DeviceSinkFactory.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using devices::aja::AjaChannel;
using devices::aja::AjaStreamOwner;
using devices::aja::AjaTaskMode;
using devices::aja::appCode;

// Takes the sink from creation through initialize to shutdown on a simulated card whose state a
// JSON text sets up. A rig supplies the card, the settings store and the sink, and the tests
// compare the card's lease, task mode, connectors and stored keys before and after each step. A
// log recorder has to exist before initialize to catch its lines. What the sink may take over
// depends on the lease's application code and on whether its process still runs.
constexpr const char* kLeaseError =
    "AcquireStreamForApplication failed (another app is using the device \u2014 close AJA Control Panel or other AJA "
    "software)";

// Gives the card a lease from the start. leasedTo("CTRL", 42) yields {"faults": {"leasedTo":
// {"owner": "CTRL", "pid": 42}}}; the three closing braces end the lease, the faults and the card.
std::string leasedTo(const char* owner, pid_t pid) {
    return std::string(R"({"faults": {"leasedTo": {"owner": ")") + owner + R"(", "pid": )" + std::to_string(pid) +
           "}}}";
}

TEST(AjaSinkBringUp, RefusesWithATextThatSaysWhatIsWrong) {
    // Has to live until the loop ends, since the cases that name its process id rely on that
    // process still running.
    const test::LiveChild runningCopy;
    const pid_t exitedProgram = test::pidOfExitedChild();
    const struct {
        const char* what;
        std::string cardJson;
        int32_t index;
        std::string error;
    } cases[] = {
        {"no card at the index", "{}", 1, "No AJA device at index 1 (is the driver loaded?)"},
        {"a negative index", "{}", -1, "No AJA device at index -1 (is the driver loaded?)"},
        {"an unplugged card", R"({"faults": {"unplugged": true}})", 0,
         "No AJA device at index 0 (is the driver loaded?)"},
        {"a card that does not open", R"({"faults": {"openRefused": true}})", 0,
         "Found AJA device but it isn't open (driver may not be running, or another app is holding it exclusively)"},
        {"a running copy of this program holds the stream", leasedTo("ZKSC", runningCopy.pid()), 0, kLeaseError},
        {"another running program holds the stream", leasedTo("CTRL", runningCopy.pid()), 0, kLeaseError},
        {"another program that has exited holds the stream", leasedTo("CTRL", exitedProgram), 0, kLeaseError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::AjaSinkRig rig(c.cardJson);
        // Read before the sink touches the card, so a lease that was there can be compared with
        // the one left after the refusal.
        const auto ownerBefore = rig.card().currentOwner();
        const auto sink = rig.makeSink(c.index);
        log::Recorder recorder;
        EXPECT_FALSE(sink->initialize());
        EXPECT_EQ(sink->lastError(), c.error);
        EXPECT_TRUE(recorder.contains("[AJA-SINK] " + c.error));
        // A dead process is not enough for a takeover: the CTRL lease of an exited program is
        // refused as well, while the next test reclaims a ZKSC lease in the same state.
        EXPECT_FALSE(test::anyLineContains(recorder, "reclaiming"));
        EXPECT_FALSE(sink->isReady());
        // A sink whose initialize failed must refuse a format too, instead of driving a card it
        // does not hold.
        EXPECT_FALSE(sink->configure({1920, 1080, 25.0}));
        // The holder keeps its lease: the programme output it drives is not taken.
        const auto ownerAfter = rig.card().currentOwner();
        EXPECT_EQ(ownerAfter.has_value(), ownerBefore.has_value());
        if (ownerBefore && ownerAfter) {
            EXPECT_EQ(ownerAfter->processId, ownerBefore->processId);
        }
    }
}

TEST(AjaSinkBringUp, TakesTheLeaseOverFromACopyThatHasExited) {
    const pid_t exitedCopy = test::pidOfExitedChild();
    test::AjaSinkRig rig(leasedTo("ZKSC", exitedCopy));
    const auto sink = rig.makeSink();
    log::Recorder recorder;
    ASSERT_TRUE(sink->initialize()) << sink->lastError();
    EXPECT_EQ(sink->lastError(), "");
    EXPECT_TRUE(recorder.contains(log::format(
        "[AJA-SINK] device leased to another Brennascope pid=%d (dead) \u2014 reclaiming", int(exitedCopy))));
    EXPECT_TRUE(recorder.contains(
        log::format("[AJA-SINK] initialized device 0 (reclaimed lease from pid=%d)", int(exitedCopy))));
    ASSERT_TRUE(rig.card().currentOwner());
    EXPECT_EQ(rig.card().currentOwner()->code, appCode("ZKSC"));
    // The lease must carry this process's id and not the dead one's, or the next copy to start
    // would find a dead holder and reclaim a stream that is in use.
    EXPECT_EQ(rig.card().currentOwner()->processId, int32_t(getpid()));
    EXPECT_EQ(rig.card().currentTaskMode(), AjaTaskMode::Oem);
}

TEST(AjaSinkBringUp, OwnsTheStreamInOemModeUntilShutdownPutsTheTaskModeBack) {
    test::AjaSinkRig rig;
    const auto sink = rig.makeSink();
    log::Recorder recorder;
    ASSERT_TRUE(sink->initialize());
    EXPECT_EQ(sink->kind(), kSinkKindAJA);
    // The mode logged as 1 is the Standard mode that shutdown has to put back below.
    EXPECT_TRUE(recorder.contains("[AJA-SINK] initialized device 0 (task mode: OEM, was: 1)"));
    EXPECT_TRUE(
        recorder.contains("[AJA-SINK] driver 17.1.0.3 (DEXT), app built with NTV2 SDK 18.0.0, device id "
                          "0x5E4A0001, firmware 2025-06-02 rev 12"));
    // The major numbers differ, 17 against 18. That only logs a warning, and initialize has
    // already succeeded above.
    EXPECT_TRUE(recorder.contains(
        "[AJA-SINK] WARNING: AJA driver 17.x does not match the NTV2 SDK 18.x this app is built with"));
    EXPECT_EQ(rig.card().currentTaskMode(), AjaTaskMode::Oem);
    EXPECT_TRUE(sink->isDevicePhysicallyPresent());
    EXPECT_FALSE(sink->isReady()) << "opened but not configured";

    // A second initialize is a no-op that succeeds.
    EXPECT_TRUE(sink->initialize());

    sink->shutdown();
    EXPECT_EQ(rig.card().currentTaskMode(), AjaTaskMode::Standard);
    EXPECT_FALSE(rig.card().currentOwner());
    EXPECT_FALSE(sink->isDevicePhysicallyPresent());

    // Shut down again, or never opened: nothing changes on the card.
    rig.card().setTaskMode(AjaTaskMode::Disabled);
    sink->shutdown();
    // This sink was never initialized, so it has no earlier task mode to restore and must leave
    // the card alone.
    rig.makeSink()->shutdown();
    EXPECT_EQ(rig.card().currentTaskMode(), AjaTaskMode::Disabled);
}

TEST(AjaSinkBringUp, AnUnpluggedCardIsNoLongerPresent) {
    test::AjaSinkRig rig;
    const auto sink = rig.makeSink();
    // The card is plugged in, but a sink that has not opened it reports it as absent.
    EXPECT_FALSE(sink->isDevicePhysicallyPresent());
    ASSERT_TRUE(sink->initialize());
    EXPECT_TRUE(sink->isDevicePhysicallyPresent());
    rig.card().setPluggedIn(false);
    // The answer follows the card as it is now and not what initialize found.
    EXPECT_FALSE(sink->isDevicePhysicallyPresent());
}

TEST(AjaSinkBringUp, RepairsWhatARunThatDidNotExitCleanlyLeftOnTheCard) {
    const struct {
        const char* what;
        std::string cardJson;
        // Whether the earlier run left the key saying that it had switched multi-format mode off.
        bool multiFormatWasOn;
        // The connectors the earlier run left on, as a mask with bit n - 1 for connector n: 0x3 is
        // connectors 1 and 2, and 0x13 adds connector 5. Zero writes no key.
        int64_t transmitting;
        // Also decides whether the log must say that the mode was put back.
        bool multiFormatAfter;
        // The connectors switched off at shutdown besides SDI 3; -1 = the key is removed at once.
        int64_t takenOver;
    } cases[] = {
        {"multi-format mode switched off", R"({"multiFormatOn": false})", true, 0, true, 0},
        {"a card without multi-format mode", R"({"multiFormat": false})", true, 0, false, 0},
        {"connectors left transmitting", "{}", false, 0x13, false, 0x3},
        {"connectors on a card whose SDI does not switch direction", R"({"bidirectionalSdi": false})", false, 0x3,
         false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::AjaSinkRig rig(c.cardJson);
        const std::string multiFormatKey = rig.keyOf("AJAMultiFormatWasOn");
        const std::string transmitKey = rig.keyOf("AJATransmitSwitchedOn");
        if (c.multiFormatWasOn) rig.settings().writeBool(multiFormatKey, true);
        if (c.transmitting) rig.settings().writeInteger(transmitKey, c.transmitting);
        for (int connector = 1; connector <= 4; ++connector) {
            // Puts the card in the state the stored mask describes, for connectors 1 to 4 only.
            // With 0x13, connectors 1 and 2 transmit, and the bit for connector 5 has no
            // counterpart on the card.
            if (c.transmitting & (1 << (connector - 1)))
                rig.card().setSdiTransmitEnable(devices::aja::channelFromNumber(connector), true);
        }

        const auto sink = rig.makeSink();
        log::Recorder recorder;
        ASSERT_TRUE(sink->initialize());
        // Holds for the card without the mode as well: the key is dropped although nothing could
        // be put back, so the repair is not tried again at every start.
        EXPECT_FALSE(rig.settings().readBool(multiFormatKey)) << "the multi-format key is always settled";
        // A card without multi-format mode may give no value, which counts as off.
        EXPECT_EQ(rig.card().multiFormatMode().value_or(false), c.multiFormatAfter);
        EXPECT_EQ(recorder.contains("[AJA-SINK] multi-format mode put back (ORVELO had switched it off and did not "
                                    "exit cleanly)"),
                  c.multiFormatAfter);
        if (c.transmitting) {
            // The logged mask keeps the low four bits, so 0x13 is reported as 0x3. The line is
            // expected even on the card whose connectors do not switch direction.
            EXPECT_TRUE(
                recorder.contains(log::format("[AJA-SINK] connectors left transmitting by a ORVELO that did "
                                              "not exit cleanly (mask 0x%X) \u2014 taken over, released with "
                                              "this output",
                                              unsigned(c.transmitting & 0xF))));
        }
        const auto keptMask = rig.settings().readInteger(transmitKey);
        // While connectors are taken over, the stored mask is what a later run would repair from
        // if this one ended without a shutdown. It shrinks from 0x13 to 0x3 here, and the cases
        // with 0 or -1 must leave no key.
        if (c.takenOver > 0)
            EXPECT_EQ(keptMask, c.takenOver) << "the mask stays until this run releases the connectors";
        else
            EXPECT_FALSE(keptMask);

        sink->shutdown();
        EXPECT_FALSE(rig.settings().readInteger(transmitKey));
        for (int connector = 1; connector <= 4; ++connector) {
            // With 0x3 this checks connectors 1 and 2. The -1 case is left out, as its connectors
            // were not taken over.
            if (c.takenOver > 0 && (c.takenOver & (1 << (connector - 1)))) {
                EXPECT_EQ(rig.card().sdiTransmitEnable(devices::aja::channelFromNumber(connector)), false) << connector;
            }
        }
    }
}

TEST(AjaSinkBringUp, ACardWithoutASerialIsKeyedByItsIndex) {
    test::AjaSinkRig rig(R"({"serial": ""})");
    // The key is spelled out instead of asked from the rig, so the test pins its exact form. If
    // the form changed, a key left by an earlier run would no longer be found.
    rig.settings().writeInteger("AJATransmitSwitchedOn.FFFFFFFF00000000", 0x1);
    const auto sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize());
    // The mask survives initialize because connector 1 is now this run's to release; the shutdown
    // below releases it and removes the key.
    EXPECT_EQ(rig.settings().readInteger("AJATransmitSwitchedOn.FFFFFFFF00000000"), 0x1);
    sink->shutdown();
    EXPECT_FALSE(rig.settings().readInteger("AJATransmitSwitchedOn.FFFFFFFF00000000"));
}

// The factory picks the sink by the kind in the entry. Neither sink is initialized, so the test
// covers the choice and not the opening of a device.
TEST(AjaSinkBringUp, TheFactoryMakesTheAjaSinkForAnAjaEntry) {
    test::AjaSinkRig rig;
    const auto aja = createDeviceSink({kSinkKindAJA, 0, "Kona", 0, "aja:SIM00001"});
    ASSERT_TRUE(aja);
    EXPECT_EQ(aja->kind(), kSinkKindAJA);
    const auto deckLink = createDeviceSink({kSinkKindDeckLink, 0, "DeckLink", 0, "bmd:1"});
    ASSERT_TRUE(deckLink);
    EXPECT_EQ(deckLink->kind(), kSinkKindDeckLink);
}

}  // namespace
}  // namespace orvelo::engine
