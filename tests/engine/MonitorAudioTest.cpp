/*
 * Tests the audio monitor on its own, with a driven device in place of the sound output. Blocks of
 * a known signal are pushed into the monitor's ring, and buffers pulled from the device must hold
 * exact frames of that signal, scaled by a fade where one is due. The settings take effect on the
 * monitor's own thread, so a test calls waitUntilApplied() before it pushes or inspects the
 * device; a push made while the monitor is still off is lost. Log lines, opening requests and
 * close counts show what that thread did.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "DrivenMonitorOutput.h"
#include "MonitorSignal.h"
#include "engine/audio/MonitorAudio.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::DrivenMonitorDevice;
using test::kBuffer;
using test::kPrime;
using test::monitorBlock;
using test::monitorLevel;

// The gain of buffer frame k while a fade-in runs from the buffer's first frame.
float fadeInGain(int64_t k) { return k < 512 ? 1.0F - float(512 - k) / 512.0F : 1.0F; }

// Holds one monitor wired to one driven device, and the position in the test signal. Tests that
// need a clean log or a failing device make their own pair instead.
class MonitorAudioTest : public ::testing::Test {
protected:
    // The factory is in place before the test body runs, so each opening by this monitor goes to
    // the driven device.
    void SetUp() override { monitor.useOutputFactory(device->factory()); }

    // `frames` frames of the signal from `first` (default: where the last push ended), in
    // blocks the size of a 25 fps frame's sound.
    void push(int64_t frames, int lanes = 2, int64_t first = -1) {
        // Giving `first` moves the signal position for good: later pushes go on from there. A jump
        // to a distant frame makes old and new sound tell apart by level.
        if (first >= 0) next = first;
        for (int64_t done = 0; done < frames;) {
            // The last block may be shorter: 40000 frames go out as 20 blocks of 1920 and one of
            // 1600.
            const int64_t block = std::min<int64_t>(1920, frames - done);
            const std::vector<int32_t> samples = monitorBlock(next + done, block, lanes);
            monitor.push(samples.data(), samples.size() * sizeof(int32_t), lanes);
            done += block;
        }
        // The position advances even when the monitor ignored or dropped the frames, so it counts
        // what was pushed, not what will play.
        next += frames;
    }

    // Buffer frames from `from` on hold signal frames from `firstFrame` on, scaled by `gain`
    // of the buffer frame; `count` frames (-1: to the end), silence after them.
    static void expectFrames(const std::vector<float>& out, int lanes, int64_t firstFrame,
                             const std::function<float(int64_t)>& gain, int64_t from = 0, int64_t count = -1) {
        // The samples are interleaved, so the frame count is the size divided by the lanes. The
        // fatal checks below leave only this helper; the calling test goes on.
        const int64_t frames = int64_t(out.size()) / lanes;
        const int64_t end = count < 0 ? frames : from + count;
        for (int64_t k = 0; k < frames; ++k) {
            for (int lane = 0; lane < lanes; ++lane) {
                const float got = out[size_t(k * lanes + lane)];
                if (k < from || k >= end) {
                    // Silence must be exactly zero, so a faint remainder of old sound fails too.
                    ASSERT_EQ(got, 0.0F) << "frame " << k << " lane " << lane << " should be silent";
                } else {
                    // Signal and gain both count from `from`: with from 100, buffer frame 100 is
                    // compared with signal frame firstFrame at gain(0).
                    ASSERT_FLOAT_EQ(got, monitorLevel(firstFrame + k - from, lane) * gain(k - from))
                        << "frame " << k << " lane " << lane;
                }
            }
        }
    }

    static void expectSilent(const std::vector<float>& out) {
        for (float sample : out) ASSERT_EQ(sample, 0.0F);
    }

    // The gain of a buffer played with no fade in progress.
    static float unity(int64_t) { return 1.0F; }

    // Declared before the monitor and so destroyed after it: the monitor closes its output when it
    // goes.
    std::shared_ptr<DrivenMonitorDevice> device = std::make_shared<DrivenMonitorDevice>();
    MonitorAudio monitor;
    int64_t next = 0;
};

TEST_F(MonitorAudioTest, StartsOnceItIsPrimedAndFadesIn) {
    log::Recorder recorder;
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    EXPECT_TRUE(recorder.contains("[MONITOR-AUDIO] on \u2014 device '(system default)', 2 channel(s)"));
    ASSERT_EQ(device->channels(), 2);
    EXPECT_EQ(device->openRequests(), std::vector<std::string>{""});

    // One frame short of the priming amount, the device gets silence although the ring holds
    // nearly three buffers.
    push(kPrime - 1);
    expectSilent(device->pull(kBuffer));
    // Waiting consumed nothing: the first frame played is the first pushed.
    push(1);
    // The first frame has gain 0, frame 256 has 0.5, and from frame 512 on the gain is 1. The two
    // buffers after it show that the fade does not start again.
    expectFrames(device->pull(kBuffer), 2, 0, fadeInGain);
    expectFrames(device->pull(kBuffer), 2, kBuffer, unity);
    expectFrames(device->pull(kBuffer), 2, 2 * kBuffer, unity);
}

TEST_F(MonitorAudioTest, ARingRunDryFadesOutAndPrimesAgain) {
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    push(kPrime);
    // The priming amount is exactly three buffers, so this empties the ring without any buffer
    // coming up short. The monitor therefore still counts as primed, and the next 500 frames play
    // at once.
    for (int i = 0; i < 3; ++i) device->pull(kBuffer);

    push(500);
    // The last 500 frames fade to 0, the last one exactly.
    expectFrames(
        device->pull(kBuffer), 2, kPrime, [](int64_t k) { return 1.0F - float(k + 1) / 500.0F; }, 0, 500);

    // Coming up short has cleared the primed state, so the full priming amount is needed again,
    // not just one buffer.
    push(kPrime - 1);
    expectSilent(device->pull(kBuffer));
    push(1);
    // The signal goes on at kPrime + 500: the frames that faded out are consumed and not repeated.
    expectFrames(device->pull(kBuffer), 2, kPrime + 500, fadeInGain);
}

TEST_F(MonitorAudioTest, APositiveDelayHoldsTheNewestFramesBack) {
    // A positive delay returns 0, since it asks for no picture latency.
    EXPECT_EQ(monitor.setDelayMs(250), 0);
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    // 250 ms at 48 frames per ms is 12000 frames. They come on top of the priming amount, which
    // counts only the frames the delay has released.
    const int64_t delay = 250 * 48;

    push(delay + kPrime - 1);
    expectSilent(device->pull(kBuffer));
    push(1);
    expectFrames(device->pull(kBuffer), 2, 0, fadeInGain);
    expectFrames(device->pull(kBuffer), 2, kBuffer, unity);
    expectFrames(device->pull(kBuffer), 2, 2 * kBuffer, unity);
    // Everything but the newest 12000 frames has played: the ring has run dry.
    expectSilent(device->pull(kBuffer));

    // The 12000 frames held back so far are now released, so play resumes at signal frame kPrime
    // with nothing lost.
    push(delay + kPrime);
    expectFrames(device->pull(kBuffer), 2, kPrime, fadeInGain);
}

TEST_F(MonitorAudioTest, DelaysAreClampedAndANegativeOneBecomesPictureLatency) {
    struct Case {
        int ms;
        int storedMs;
        int pictureLatencyMs;
    };
    // Both ends are limited to 500 ms. 900 is stored as 500 and gives no picture latency; -900 is
    // stored as -500 and gives 500.
    for (const Case& c :
         {Case{250, 250, 0}, Case{-200, -200, 200}, Case{0, 0, 0}, Case{900, 500, 0}, Case{-900, -500, 500}}) {
        EXPECT_EQ(monitor.setDelayMs(c.ms), c.pictureLatencyMs) << c.ms;
        EXPECT_EQ(monitor.delayMs(), c.storedMs) << c.ms;
    }

    // The monitor itself is not delayed by a negative delay.
    monitor.setDelayMs(-200);
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    push(kPrime);
    expectFrames(device->pull(kBuffer), 2, 0, fadeInGain);
}

TEST_F(MonitorAudioTest, AFlushSkipsTheSoundBufferedBeforeItEvenBehindTheDelay) {
    monitor.setDelayMs(250);
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    // 16000 less the 12000 held back leaves 4000 playable frames, enough to start.
    push(16000);
    expectFrames(device->pull(kBuffer), 2, 0, fadeInGain);

    // The next clip's sound starts far from the old one's.
    monitor.markFlush();
    const int64_t newClip = 300000;
    // The old frames must not count towards priming: with them, this push would be more than
    // enough to play. One frame short of delay plus priming, the monitor must stay silent.
    push(250 * 48 + kPrime - 1, 2, newClip);
    // The monitor was in the middle of playing, yet the old sound stops at once, with no fade-out
    // tail.
    expectSilent(device->pull(kBuffer));
    expectSilent(device->pull(kBuffer));
    push(1);
    expectFrames(device->pull(kBuffer), 2, newClip, fadeInGain);
}

TEST_F(MonitorAudioTest, AFullRingDropsTheNewestFrames) {
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    // More than the ring holds and with no buffer pulled, so the surplus at the end of the push
    // finds no room.
    push(40000);
    for (int64_t played = 0; played < MonitorRing::kFrames; played += kBuffer) {
        const std::vector<float> out = device->pull(kBuffer);
        // Only the last buffer of the ring is compared. It still follows the signal without a gap,
        // so the oldest frames were kept. The condition is met only if the ring's size is a whole
        // number of buffers.
        if (played == MonitorRing::kFrames - kBuffer) expectFrames(out, 2, played, unity);
    }
    // The ring was emptied exactly, so the buffer before this one needed no fade-out, and none of
    // the surplus frames turns up here.
    expectSilent(device->pull(kBuffer));
}

TEST_F(MonitorAudioTest, LanesBeyondTheSourceAreSilentAndSpareSourceLanesAreLeftOut) {
    struct Case {
        int ringLanes;
        int sourceLanes;
    };
    for (const Case& c : {Case{4, 2}, Case{2, 6}, Case{16, 16}}) {
        SCOPED_TRACE(testing::Message() << c.ringLanes << " lanes from " << c.sourceLanes);
        monitor.setRouting(nullptr, c.ringLanes);
        monitor.waitUntilApplied();
        monitor.setMonitorAudio(true, "");
        monitor.waitUntilApplied();
        ASSERT_EQ(device->channels(), c.ringLanes);
        // The signal starts at frame 0 again in each case, so that buffer frame k can be compared
        // with signal frame k.
        push(kPrime, c.sourceLanes, 0);
        const std::vector<float> out = device->pull(kBuffer);
        for (int64_t k = 0; k < kBuffer; ++k) {
            for (int lane = 0; lane < c.ringLanes; ++lane) {
                // push() copies lane for lane and does not apply the routing's sources: with no
                // map only lanes 0 and 1 have one, yet all 16 lanes of the last case must sound.
                const float expected = lane < c.sourceLanes ? monitorLevel(k, lane) * fadeInGain(k) : 0.0F;
                ASSERT_FLOAT_EQ(out[size_t(k * c.ringLanes + lane)], expected) << "frame " << k << " lane " << lane;
            }
        }
        // Turning off drops the rest of this case's sound and lets the next case open the device
        // with its own lane count.
        monitor.setMonitorAudio(false, "");
        monitor.waitUntilApplied();
    }
}

TEST_F(MonitorAudioTest, RoutingClampsTheLaneCountAndTheSources) {
    struct Case {
        std::vector<int32_t> map;  // empty: none given
        int laneCount;
        int expectedLanes;
        std::vector<int32_t> expectedSources;  // the first lanes; the rest are -1
    };
    // Lane counts are limited to 1 to 16. Without a map the sources are 0 and 1 whatever the
    // count. In the third case 16 and -2 are outside 0 to 15 and become -1, and the fifth entry is
    // ignored because only four lanes were asked for.
    const std::vector<Case> cases = {
        {{}, 0, 1, {0, 1}},
        {{}, 20, 16, {0, 1}},
        {{0, 16, -2, 3, 7}, 4, 4, {0, -1, -1, 3}},
        {{5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6},
         16,
         16,
         {5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6}},
        {{1, 0}, 1, 1, {1}},
    };
    for (const Case& c : cases) {
        // A new monitor for each case, so that no case can pass on sources left by the one before.
        MonitorAudio fresh;
        fresh.setRouting(c.map.empty() ? nullptr : c.map.data(), c.laneCount);
        EXPECT_EQ(fresh.laneCount(), c.expectedLanes) << c.laneCount;
        for (int lane = 0; lane < MonitorAudio::kMaxLanes; ++lane) {
            const int32_t expected = lane < int(c.expectedSources.size()) ? c.expectedSources[size_t(lane)] : -1;
            EXPECT_EQ(fresh.sourceChannel(lane), expected) << "lane " << lane << " with " << c.laneCount;
        }
    }
}

TEST_F(MonitorAudioTest, ANewLaneCountReopensTheDeviceOnlyWhileOn) {
    log::Recorder recorder;
    // While the monitor is off the count is only stored; the opening below uses it.
    monitor.setRouting(nullptr, 6);
    monitor.waitUntilApplied();
    EXPECT_TRUE(device->openRequests().empty());

    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    EXPECT_EQ(device->channels(), 6);
    const int32_t map[4] = {0, 1, 2, 3};
    monitor.setRouting(map, 4);
    monitor.waitUntilApplied();
    EXPECT_EQ(device->channels(), 4);
    EXPECT_EQ(device->openRequests().size(), 2U);
    EXPECT_TRUE(recorder.contains("[MONITOR-AUDIO] on \u2014 device '(system default)', 4 channel(s)"));

    // The same map and count again must not reopen the device, which would interrupt the sound.
    monitor.setRouting(map, 4);
    monitor.waitUntilApplied();
    EXPECT_EQ(device->openRequests().size(), 2U);
}

TEST_F(MonitorAudioTest, EnablingAgainWithTheSameSettingsChangesNothing) {
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    // One buffer more than priming needs, so that sound is left in the ring when the monitor is
    // enabled again.
    push(kPrime + kBuffer);
    device->pull(kBuffer);

    log::Recorder recorder;
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    // Not even an "on" line may appear: the repeated call finds nothing to change.
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_EQ(device->openRequests().size(), 1U);
    // Still primed: the next buffer carries straight on, without a fade.
    expectFrames(device->pull(kBuffer), 2, kBuffer, unity);
}

TEST_F(MonitorAudioTest, ADeviceIsFoundByItsIdentifierOrReplacedByTheDefault) {
    struct Case {
        std::string deviceId;
        std::vector<std::string> expectedOpens;
        std::vector<std::string> expectedLines;
    };
    // An unknown identifier is tried once and then the default is opened. The "on" line still
    // names the device that was asked for, not the one that plays.
    const std::vector<Case> cases = {
        {"pulse:Desk", {"pulse:Desk"}, {"[MONITOR-AUDIO] on \u2014 device 'pulse:Desk', 2 channel(s)"}},
        {"pulse:Gone",
         {"pulse:Gone", ""},
         {"[MONITOR-AUDIO] device 'pulse:Gone' unavailable (-7) \u2014 using default",
          "[MONITOR-AUDIO] on \u2014 device 'pulse:Gone', 2 channel(s)"}},
    };
    for (const Case& c : cases) {
        // Each case has its own device, so the list of opening requests starts empty.
        auto fresh = std::make_shared<DrivenMonitorDevice>();
        fresh->addDevice("pulse:Desk");
        MonitorAudio player;
        player.useOutputFactory(fresh->factory());
        log::Recorder recorder;
        player.setMonitorAudio(true, c.deviceId);
        player.waitUntilApplied();
        EXPECT_EQ(fresh->openRequests(), c.expectedOpens) << c.deviceId;
        EXPECT_EQ(recorder.linesTagged("[MONITOR-AUDIO]"), c.expectedLines) << c.deviceId;
        EXPECT_TRUE(player.enabled());
    }
}

TEST_F(MonitorAudioTest, ADeviceThatCannotOpenOrStartLeavesTheMonitorOff) {
    struct Case {
        int openStatus;
        int startStatus;
        std::string expectedLine;
        int expectedCloses;
    };
    // A failed opening leaves nothing to close, so no close is counted. A failed start comes after
    // a successful opening, which must be closed again: one close.
    for (const Case& c : {Case{-3, 0, "[MONITOR-AUDIO] AudioQueueNewOutput failed: -3", 0},
                          Case{0, -4, "[MONITOR-AUDIO] AudioQueueStart failed: -4", 1}}) {
        auto failing = std::make_shared<DrivenMonitorDevice>();
        failing->failOpens(c.openStatus);
        failing->failStarts(c.startStatus);
        MonitorAudio player;
        player.useOutputFactory(failing->factory());
        log::Recorder recorder;
        player.setMonitorAudio(true, "");
        player.waitUntilApplied();
        // The whole list is compared, so an "on" line printed before or after the failure would
        // fail the test.
        EXPECT_EQ(recorder.linesTagged("[MONITOR-AUDIO]"), std::vector<std::string>{c.expectedLine});
        EXPECT_FALSE(player.enabled());
        EXPECT_EQ(failing->closeCount(), c.expectedCloses);
        EXPECT_EQ(failing->channels(), 0);
    }
}

TEST_F(MonitorAudioTest, TurningOffClosesTheDeviceAndIgnoresPushes) {
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    push(kPrime);
    {
        log::Recorder recorder;
        monitor.setMonitorAudio(false, "");
        monitor.waitUntilApplied();
        // Turning off twice must log and close only once.
        monitor.setMonitorAudio(false, "");
        monitor.waitUntilApplied();
        EXPECT_EQ(recorder.linesTagged("[MONITOR-AUDIO]"), std::vector<std::string>{"[MONITOR-AUDIO] off"});
    }
    EXPECT_EQ(device->closeCount(), 1);
    EXPECT_EQ(device->channels(), 0);
    // Ignored, because the monitor is off. These frames would be recognised by their level if they
    // turned up later.
    push(kPrime, 2, 1000);

    // A fresh ring: neither the sound before turning off nor the pushes while off play.
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    push(kPrime, 2, 90000);
    expectFrames(device->pull(kBuffer), 2, 90000, fadeInGain);
}

TEST_F(MonitorAudioTest, TheMonitorTurnsOffWhenItGoes) {
    auto owned = std::make_shared<DrivenMonitorDevice>();
    log::Recorder recorder;
    {
        MonitorAudio player;
        player.useOutputFactory(owned->factory());
        player.setMonitorAudio(true, "");
        player.waitUntilApplied();
    }
    // Checked as soon as the scope ends, so the destructor has to finish the closing and the log
    // line before it returns, not leave them to the thread.
    EXPECT_EQ(owned->closeCount(), 1);
    EXPECT_TRUE(recorder.contains("[MONITOR-AUDIO] off"));
}

TEST_F(MonitorAudioTest, AChosenRateOpensTheStreamThereOnTheMonitorsThreadAndGetsTheSoundResampled) {
    log::Recorder recorder;
    monitor.setSampleRate(44100);
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    EXPECT_EQ(device->openRates(), std::vector<uint32_t>{44100});
    // The opening belongs to the monitor's thread, so a slow device does not hold up the caller of
    // the setters.
    EXPECT_EQ(device->openThreadNames(), std::vector<std::string>{"ORVELO monitor"});
    EXPECT_EQ(monitor.streamSampleRate(), 44100U);
    EXPECT_EQ(recorder.linesTagged("[MONITOR-AUDIO]"),
              std::vector<std::string>{"[MONITOR-AUDIO] on \u2014 device '(system default)', 2 channel(s)"});

    // A 1 kHz tone pushed at the engine's rate, lane 1 in opposite phase.
    const auto tone = [](double frame, int lane) {
        // With opposite phases, swapped lanes change the sign and mixed lanes cancel out; both
        // would miss the expected values. The amplitude of 0.5 keeps the conversion to 32 bits
        // clear of overflow.
        return (lane == 0 ? 0.5 : -0.5) * std::sin(2 * std::numbers::pi * 1000 * frame / 48000);
    };
    std::vector<int32_t> block(20000 * 2);
    for (size_t k = 0; k < 20000; ++k)
        for (int lane = 0; lane < 2; ++lane)
            block[k * 2 + size_t(lane)] = int32_t(tone(double(k), lane) * 2147483648.0);
    // Pushed in a single call at 48000 Hz; the monitor does the conversion to the stream's rate.
    monitor.push(block.data(), block.size() * sizeof(int32_t), 2);

    // Plays at 1 kHz at the stream's rate: frame k is the tone at engine frame k × 48000 / 44100.
    std::vector<float> out;
    // Several buffers in a row also show that the resampler keeps its position between calls: a
    // jump at a buffer's edge would exceed the tolerance. The fade's 512 engine frames end near
    // stream frame 470, so comparing from 600 on leaves it out.
    for (int i = 0; i < 4; ++i) {
        const std::vector<float> buffer = device->pull(kBuffer);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    // Past the fade-in of 512 engine frames.
    for (size_t k = 600; k < out.size() / 2; ++k)
        for (int lane = 0; lane < 2; ++lane)
            ASSERT_NEAR(out[k * 2 + size_t(lane)], tone(double(k) * 48000 / 44100, lane), 1e-3)
                << "frame " << k << " lane " << lane;
}

TEST_F(MonitorAudioTest, ARateTheDeviceDoesNotTakePlaysAtAnotherAndIsSaidOnce) {
    const std::string advice = " Hz; choose a rate the device offers in Settings \u2192 Audio";
    struct Case {
        const char* name;
        std::string deviceId;
        double chosen;
        uint32_t refused;  // the device refuses this rate with status -9
        uint32_t runsAt;   // the device runs every stream at this rate (0: as asked)
        std::vector<uint32_t> expectedOpens;
        uint32_t expectedRate;
        std::string expectedLine;
    };
    // A refused rate is followed by an opening at 48000. A rate outside the monitor's own range is
    // never offered to the device, so only 48000 is opened. If the device takes 96000 but runs at
    // 44100, the stream stays open and the monitor adopts 44100.
    const std::vector<Case> cases = {
        {"refused",
         "",
         96000,
         96000,
         0,
         {96000, 48000},
         48000,
         "[MONITOR-AUDIO] set sample rate 96000 on '(default)' failed: -9 \u2014 playing at 48000" + advice},
        {"refused by the named device",
         "pulse:Desk",
         192000,
         192000,
         0,
         {192000, 48000},
         48000,
         "[MONITOR-AUDIO] set sample rate 192000 on 'pulse:Desk' failed: -9 \u2014 playing at 48000" + advice},
        {"beyond what the monitor plays",
         "",
         1000,
         0,
         0,
         {48000},
         48000,
         "[MONITOR-AUDIO] set sample rate 1000 on '(default)' failed: the monitor plays 4000 to 768000 Hz \u2014 "
         "playing at 48000" +
             advice},
        {"run at another by the back end",
         "",
         96000,
         0,
         44100,
         {96000},
         44100,
         "[MONITOR-AUDIO] set sample rate 96000 on '(default)' failed: the device runs at 44100 Hz \u2014 playing "
         "at 44100" +
             advice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<DrivenMonitorDevice>();
        fresh->addDevice("pulse:Desk");
        if (c.refused != 0) fresh->refuseRate(c.refused, -9);
        fresh->runStreamsAt(c.runsAt);
        MonitorAudio player;
        player.useOutputFactory(fresh->factory());
        log::Recorder recorder;
        // Set before the monitor is turned on, so the first opening already asks for the chosen
        // rate.
        player.setSampleRate(c.chosen);
        player.setMonitorAudio(true, c.deviceId);
        player.waitUntilApplied();
        EXPECT_EQ(fresh->openRates(), c.expectedOpens);
        // This is the rate the stream really runs at, which is what the resampling has to follow,
        // not the rate that was chosen.
        EXPECT_EQ(player.streamSampleRate(), c.expectedRate);
        EXPECT_TRUE(player.enabled());

        // Reopened for another lane count, and turned off and on: the same answer, not said again.
        player.setRouting(nullptr, 1);
        player.setMonitorAudio(false, c.deviceId);
        player.setMonitorAudio(true, c.deviceId);
        player.waitUntilApplied();
        EXPECT_EQ(player.streamSampleRate(), c.expectedRate);
        // Turning off and on logs lines of its own, so only those about the sample rate are
        // collected; the list must still hold a single one.
        const std::vector<std::string> lines = recorder.linesTagged("[MONITOR-AUDIO] set sample rate");
        EXPECT_EQ(lines, std::vector<std::string>{c.expectedLine});
    }
}

TEST_F(MonitorAudioTest, ANewRateReopensTheDeviceOnlyWhileOnAndWhenItChanged) {
    monitor.setSampleRate(44100);
    monitor.waitUntilApplied();
    EXPECT_TRUE(device->openRates().empty());

    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();
    // Rounds to 44100, the rate already open, so the device must be left alone.
    monitor.setSampleRate(44100.2);
    monitor.waitUntilApplied();
    EXPECT_EQ(device->openRates(), std::vector<uint32_t>{44100});

    // 0 is the engine's own rate, which plays without resampling.
    for (double rate : {0.0, 48000.0, -1.0}) {
        // All three mean the engine's 48000 Hz: 0 switches from 44100 and reopens the device,
        // while 48000 and -1 then change nothing.
        monitor.setSampleRate(rate);
        monitor.waitUntilApplied();
    }
    EXPECT_EQ(device->openRates(), (std::vector<uint32_t>{44100, 48000}));
    EXPECT_EQ(device->sampleRate(), 48000U);
    push(kPrime);
    // The exact signal levels come back, so no resampler from the earlier rate is left in the
    // path.
    expectFrames(device->pull(kBuffer), 2, 0, fadeInGain);
}

TEST(MonitorAudioDiagnostics, EachPlacePrintsOneLineASecondWhenSwitchedOn) {
    // The switch is the operator's own ask: its lines come out though the level asks for errors only.
    struct ErrorsOnly {
        // Declared first in the test and so destroyed last: the level stays at errors only until
        // the monitor is gone, and is then read again with the variable removed.
        ErrorsOnly() { setLevel("error"); }
        ~ErrorsOnly() { setLevel(nullptr); }
        static void setLevel(const char* value) {
            if (value != nullptr)
                setenv("ORVELO_LOG_LEVEL", value, 1);
            else
                unsetenv("ORVELO_LOG_LEVEL");
            // Changing the variable alone has no effect; the log reads the level only when told
            // to.
            log::readLevelFromEnvironment();
        }
    } errorsOnly;
    // Read when the monitor is made.
    setenv("ZK_MONDIAG", "1", 1);
    MonitorAudio monitor;
    // Removed at once, so that monitors made by later tests in this process do not print
    // diagnostics.
    unsetenv("ZK_MONDIAG");
    auto device = std::make_shared<DrivenMonitorDevice>();
    monitor.useOutputFactory(device->factory());
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();

    testing::internal::CaptureStderr();
    const std::vector<int32_t> block = monitorBlock(0, 1920, 2);
    // 1300 ms holds one full second but not two, so each place is due exactly one line, with some
    // room for a slow machine.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
    while (std::chrono::steady_clock::now() < end) {
        // Called directly, because no frame writer runs here; the "pack" line below repeats these
        // arguments. The other two lines come from the push and the pull.
        monitor.diagnostics().noteBlock(2, monitor.enabled(), 1920, 0.0);
        monitor.push(block.data(), block.size() * sizeof(int32_t), 2);
        device->pull(kBuffer);
        // 40 ms is the length of one 1920-frame block at 48000 Hz, so blocks arrive at the pace of
        // 25 fps playback.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const std::string printed = testing::internal::GetCapturedStderr();

    // The counts depend on timing and match any number, as does the primed state; lanes, samples
    // and buffer size are fixed. Each pattern ends in a line break, so nothing may follow the last
    // field.
    const std::vector<std::string> patterns = {
        R"(\[MON-DIAG\] pack: blocks=\d+ lanes=2 enabled=1 haveSamples=1920 lane0energy=0\n)",
        R"(\[MON-DIAG\] push: calls=\d+ frames=\d+ lanes=2 ringLanes=2 fill=\d+\n)",
        R"(\[MON-DIAG\] aq: cbs=\d+ starved=\d+ avail=\d+ capFrames=1024 NL=2 primed=[01]\n)",
    };
    for (const std::string& pattern : patterns) {
        const std::regex line(pattern);
        const auto count =
            std::distance(std::sregex_iterator(printed.begin(), printed.end(), line), std::sregex_iterator());
        // Two matches would mean a place printed too often, and none that it stayed silent or that
        // its format changed.
        EXPECT_EQ(count, 1) << pattern << " in:\n" << printed;
    }
}

}  // namespace
}  // namespace orvelo::engine
