// The AJA sink's settled-wire check: once the output has carried about half a second of
// frames, a worker thread reads back what each connector of the wire plan sends; a
// reconfigure or a shutdown stands a pending check down before it returns.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AjaSinkRig.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

// Picks by prefix, so the "settled" lines under the same tag stay out, while a check's verdict and
// its "superseded by a reconfigure" notice both count as verify lines.
std::vector<std::string> verifyLines(const log::Recorder& recorder) {
    std::vector<std::string> lines;
    for (const std::string& line : recorder.linesTagged("[AJA-SDI]")) {
        if (line.rfind("[AJA-SDI] verify ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// The verify lines once one begins with `start`, which the check worker writes soon;
// gives up after a few seconds.
std::vector<std::string> awaitVerifyLine(const log::Recorder& recorder, const std::string& start) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        const std::vector<std::string> lines = verifyLines(recorder);
        for (const std::string& line : lines) {
            if (line.rfind(start, 0) == 0) return lines;
        }
        // Reached only after a full scan, so the log is read at least once. A timeout returns
        // whatever verify lines exist, possibly none, instead of failing: callers have to assert
        // on the result themselves.
        if (std::chrono::steady_clock::now() > giveUp) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Reports frames to the sink's wire check directly, with no picture written and no wait for the
// card's clock, so half a second of output is counted at once.
void sendFrames(AJADeviceSink& sink, int frames) {
    for (int frame = 0; frame < frames; ++frame) sink.noteFrameTransferredForWireLog();
}

TEST(AjaSinkWireCheck, ReadsBackEachConnectorOfThePlanOnce) {
    const struct {
        const char* what;
        std::string cardJson;
        VideoFormatSpec spec;
        // Half a second of frames, rounded up, and at least 8: 25 fps gives 12.5, so 13; 59.94
        // gives 29.97, so 30; 10 gives 5, raised to 8.
        int framesToSettle;
        // Only the start of the expected line, which lets the mismatch case stop in the middle of
        // SDI3's identifier.
        const char* verdict;
    } cases[] = {
        {"HD",
         "{}",
         {1920, 1080, 25.0},
         13,
         "[AJA-SDI] verify HD on SDI3: PASS \u2014 SDI3[Level A/1.5G 0x85 audio ok]"},
        {"a slow output waits at least 8 frames",
         "{}",
         {1920, 1080, 10.0},
         8,
         "[AJA-SDI] verify HD on SDI3: PASS \u2014 SDI3[Level A/1.5G 0x85 audio ok]"},
        {"square division",
         R"({"virtualRegisters": {"10396": 1}})",
         {3840, 2160, 25.0},
         13,
         "[AJA-SDI] verify Square Division, SDI1-4: PASS \u2014 SDI1[Level A/1.5G 0x85 audio ok] SDI2[Level A/1.5G "
         "0x85 audio ok] SDI3[Level A/1.5G 0x85 audio ok] SDI4[Level A/1.5G 0x85 audio ok]"},
        {"a connector with the wrong payload identifier",
         R"({"virtualRegisters": {"10396": 1}, "faults": {"wrongPayloadIdentifier": [3]}})",
         {3840, 2160, 59.94},
         30,
         "[AJA-SDI] verify Square Division, SDI1-4: MISMATCH \u2014 SDI1[Level A/1.5G 0x89 audio ok] SDI2[Level "
         "A/1.5G 0x89 audio ok] SDI3[Level A/1.5G 0x"},
        {"the payload identifier switched off in the control application",
         R"({"virtualRegisters": {"10396": 1, "10525": 1}, "faults": {"wrongPayloadIdentifier": [3]}})",
         {3840, 2160, 25.0},
         13,
         "[AJA-SDI] verify Square Division, SDI1-4: PASS"},
        {"dual link level B",
         R"({"virtualRegisters": {"10396": 3}})",
         {3840, 2160, 25.0},
         13,
         "[AJA-SDI] verify 2SI dual-link 3G Level B, SDI3+SDI4: PASS \u2014 SDI3[Level B 0x96 audio ok] SDI4[Level B "
         "0x96 audio ok]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::AjaSinkRig rig(c.cardJson);
        const auto sink = rig.makeSink();
        ASSERT_TRUE(sink->initialize());
        ASSERT_TRUE(sink->configure(c.spec));
        log::Recorder recorder;
        sendFrames(*sink, c.framesToSettle - 1);
        sendFrames(*sink, 1);
        const auto lines = awaitVerifyLine(recorder, "[AJA-SDI] verify ");
        ASSERT_EQ(lines.size(), 1u);
        // rfind from position 0 can match only at the start, so 0 means the line begins with the
        // verdict.
        EXPECT_EQ(lines[0].rfind(c.verdict, 0), 0u) << lines[0];
        // Asserted without another wait, so the worker has to log the settled lines before the
        // verify line.
        EXPECT_TRUE(test::anyLineContains(recorder, "[AJA-SDI] settled SDIOut3: tx=1"));
        // One check per configure, however many frames follow.
        sendFrames(*sink, 100);
        // Shutdown stands a pending check down before it returns, so the count below is final and
        // a second check could not slip in after it.
        sink->shutdown();
        EXPECT_EQ(verifyLines(recorder).size(), 1u);
    }
}

TEST(AjaSinkWireCheck, IdleFramesOnTheCardSettleTheWire) {
    test::AjaSinkRig rig;
    const auto sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure({1920, 1080, 25.0}));
    log::Recorder recorder;
    // Goes through the real write path instead of sendFrames: idle frames taken by the card have
    // to count towards settling by themselves.
    for (int frame = 0; frame < 13; ++frame) ASSERT_TRUE(sink->writeIdleFrame()) << frame;
    const auto lines = awaitVerifyLine(recorder, "[AJA-SDI] verify ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[AJA-SDI] verify HD on SDI3: PASS \u2014 SDI3[Level A/1.5G 0x85 audio ok]");
}

TEST(AjaSinkWireCheck, NeverChecksBeforeTheOutputHasSettled) {
    test::AjaSinkRig rig;
    const auto sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize());
    ASSERT_TRUE(sink->configure({1920, 1080, 10.0}));
    log::Recorder recorder;
    // One short of the minimum of 8, though already more than the 5 frames that half a second
    // holds at 10 fps.
    sendFrames(*sink, 7);
    // Give a check that was wrongly started a moment to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sink->shutdown();
    EXPECT_TRUE(verifyLines(recorder).empty());
    EXPECT_FALSE(test::anyLineContains(recorder, "[AJA-SDI] settled"));
}

// A reconfigure races the check of the plan before it: whatever the order, once configure
// returns nothing more is said about the old plan.
TEST(AjaSinkWireCheck, AReconfigureStandsThePendingCheckDown) {
    test::AjaSinkRig rig(R"({"virtualRegisters": {"10396": 1}})");
    const auto sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize());
    // Whether the worker finishes before the reconfigure depends on timing, so the race is run
    // many times to meet both outcomes.
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(sink->configure({3840, 2160, 25.0}));
        log::Recorder recorder;
        // Makes the check of the four-connector plan due just before the reconfigure below.
        sendFrames(*sink, 13);
        ASSERT_TRUE(sink->configure({1920, 1080, 25.0}));
        // Marks where the log stood when configure returned. Lines before this index may still
        // name the old plan; lines from it on may not.
        const size_t afterReconfigure = recorder.lines().size();
        sendFrames(*sink, 13);
        // Waits for the HD line by name, because a Square Division line may already be in the log
        // and would satisfy a shorter prefix too early.
        const auto lines = awaitVerifyLine(recorder, "[AJA-SDI] verify HD on SDI3");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[AJA-SDI] verify HD on SDI3: PASS \u2014 SDI3[Level A/1.5G 0x85 audio ok]");
        const auto all = recorder.lines();
        for (size_t i = afterReconfigure; i < all.size(); ++i)
            EXPECT_EQ(all[i].find("Square Division"), std::string::npos) << all[i];
        // The old plan's check either finished first and passed or was stood down. A mismatch
        // would mean it read the connectors while they were being changed.
        for (const std::string& line : lines) {
            if (line.find("Square Division") != std::string::npos) {
                EXPECT_TRUE(line == "[AJA-SDI] verify Square Division, SDI1-4: superseded by a reconfigure" ||
                            line.find(": PASS") != std::string::npos)
                    << line;
            }
        }
    }
    sink->shutdown();
}

// Two cards' sinks share the one check worker while each is reconfigured and shut down.
TEST(AjaSinkWireCheck, SinksOfTwoCardsCheckSideBySide) {
    test::AjaSinkRig first;
    test::AjaSinkRig second(R"({"serial": "SIM00002"})");
    const auto sinkOne = first.makeSink();
    const auto sinkTwo = second.makeSink();
    ASSERT_TRUE(sinkOne->initialize());
    ASSERT_TRUE(sinkTwo->initialize());
    log::Recorder recorder;
    std::vector<std::thread> outputs;
    // One thread drives each sink, so calls on a single sink never overlap; only the two sinks run
    // against each other.
    for (AJADeviceSink* sink : {sinkOne.get(), sinkTwo.get()}) {
        outputs.emplace_back([sink] {
            for (int round = 0; round < 20; ++round) {
                // Even rounds run at 50 fps and odd ones at 25, which settle after 25 and 13
                // frames, so the 30 frames sent make a check due in every round.
                sink->configure({1920, 1080, round % 2 ? 25.0 : 50.0});
                sendFrames(*sink, 30);
            }
            // Each thread shuts its own sink down, so one can leave while the other's checks are
            // still going on.
            sink->shutdown();
        });
    }
    for (std::thread& output : outputs) output.join();
    // Read after both sinks are shut down. The number of lines depends on timing, so only their
    // content is judged: passed or superseded, never a mismatch.
    for (const std::string& line : verifyLines(recorder))
        EXPECT_TRUE(line.find(": PASS") != std::string::npos || line.find("superseded") != std::string::npos) << line;
}

}  // namespace
}  // namespace orvelo::engine
