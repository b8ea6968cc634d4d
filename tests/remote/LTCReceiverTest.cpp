// The LTC receiver with scripted devices: its states and texts, what it publishes and hands
// to onFrame, its channel setting, level and watchdog.

#include "ReceiverWorld.h"
#include "log/Log.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::kStereoInput;
using test::ReceiverWorld;
using Step = ScriptedLTCInputs::Step;

// Checks the whole public state, not just the text, so a value left over from an earlier capture
// shows up. -120 dB is the level reported when nothing has been measured.
void expectIdle(const LTCReceiver& receiver, const QString& status) {
    EXPECT_EQ(receiver.statusText(), status);
    EXPECT_FALSE(receiver.isReceiving());
    EXPECT_FALSE(receiver.isCapturing());
    EXPECT_EQ(receiver.timecodeText(), QStringLiteral("--:--:--:--"));
    EXPECT_TRUE(receiver.rateText().isEmpty());
    EXPECT_FALSE(receiver.lastFrame().has_value());
    EXPECT_EQ(receiver.inputPeakDB(), -120.0);
    EXPECT_FALSE(receiver.permissionDenied());
}

// The receiver is not started here, so these are the values it is built with.
TEST(LTCReceiver, StartsIdleWithNoDeviceSelected) {
    ReceiverWorld world;
    expectIdle(world.receiver, QStringLiteral("No input device selected"));
}

// The cases follow the path of a start: switch, device chosen, device connected, format, open,
// start. Each stops at a later point than the one before or at the same one, and must leave the
// receiver as idle as if it had not been started.
TEST(LTCReceiver, EndsEveryConfigurationThatCannotCaptureIdleWithItsTextAndLogLine) {
    struct Case {
        const char* what;
        bool enabled;
        QString uid;
        // The step that is made to fail and the error code it gives; the same code must turn up at
        // the end of the log line.
        std::optional<std::pair<Step, int>> failure;
        QString status;
        std::string logLine;  // empty: none
    };
    // Added neither to the device lists nor to the scripted inputs, so it counts as not connected.
    const QString gone = QStringLiteral("scripted:Unplugged");
    const QString outputOnly = QStringLiteral("scripted:Speakers");
    const Case cases[] = {
        {"disabled", false, kStereoInput, {}, QStringLiteral("TC Control is disabled"), ""},
        {"no device", true, QString(), {}, QStringLiteral("No input device selected"), ""},
        {"device gone", true, gone, {}, QStringLiteral("Selected input device not connected"), ""},
        {"format unreadable", true, kStereoInput, std::pair{Step::readFormat, 5},
         QStringLiteral("Input device has no input channels"), "[LTC-RX] read hw format failed: 5"},
        {"no input channels",
         true,
         outputOnly,
         {},
         QStringLiteral("Input device has no input channels"),
         "[LTC-RX] read hw format failed: 0"},
        {"open refused", true, kStereoInput, std::pair{Step::open, 7},
         QStringLiteral("Can't open the selected input device"), "[LTC-RX] open stream failed: 7"},
        {"start refused", true, kStereoInput, std::pair{Step::start, 9}, QStringLiteral("Audio input failed"),
         "[LTC-RX] start failed: 9"},
    };
    // A world for each case, so that a scripted failure or a setting cannot carry over into the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiverWorld world;
        world.devices.outputs = {{outputOnly, QStringLiteral("Speakers"), 2}};
        // Known to the back end with 0 channels, so the receiver gets as far as reading the
        // format. That read reports no error, hence code 0 in the log line, yet the device is
        // refused for having no inputs.
        world.inputs.addDevice(outputOnly, {48000, 0});
        if (c.failure) world.inputs.failNext(c.failure->first, c.failure->second);
        // Made before start(), since the line is written while the receiver configures itself.
        log::Recorder log;
        world.settings.ltcInputDeviceUID.set(c.uid);
        world.settings.tcControlEnabled.set(c.enabled);
        world.receiver.start();
        world.settle();

        expectIdle(world.receiver, c.status);
        EXPECT_FALSE(world.inputs.isRunning()) << "a failed start leaves no stream behind";
        // The whole list is compared, so a failure logged twice, or a line in a case that should
        // be silent, fails too.
        const std::vector<std::string> lines = log.linesTagged("[LTC-RX]");
        EXPECT_EQ(lines, c.logLine.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logLine});
    }
}

TEST(LTCReceiver, SaysAudioInputUnavailableWhenNoBackEndCanBeMade) {
    ReceiverWorld world;
    // A second receiver on the same settings, with a factory that returns null; the world's own
    // receiver stays unstarted.
    LTCReceiver receiver(world.settings, [] { return std::unique_ptr<LTCAudioInput>(); });
    world.settings.ltcInputDeviceUID.set(kStereoInput);
    world.settings.tcControlEnabled.set(true);
    receiver.start();
    ReceiverWorld::settle();
    expectIdle(receiver, QStringLiteral("Audio input unavailable"));
}

TEST(LTCReceiver, ListensOnceCapturingAndSaysWhatItCaptures) {
    ReceiverWorld world;
    log::Recorder log;
    // The channel setting counts from 1 and appears in the log as it was set: "forced ch 2" is the
    // second channel of the stereo device.
    world.listenTo(kStereoInput, 2);
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("Listening for LTC…"));
    EXPECT_TRUE(world.receiver.isCapturing());
    EXPECT_FALSE(world.receiver.isReceiving());
    EXPECT_TRUE(world.inputs.isRunning());
    EXPECT_EQ(log.linesTagged("[LTC-RX]"), std::vector<std::string>{"[LTC-RX] capturing 'scripted:Stereo In' via "
                                                                    "scripted (48000 Hz, 2 ch, forced ch 2)"});
}

// Frames pass through the decoder on the input side and are handed over on the main thread;
// several waiting at once must come out complete and in order.
TEST(LTCReceiver, PublishesTheLastFrameAdvancedAndHandsEveryFrameToOnFrameInOrder) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    // At 25 fps and 48000 Hz a frame is 1920 samples long, so a block of 8192 holds a little over
    // four.
    const test::LtcSignal signal = test::encodeLtc({25, false}, 48000, {10, 23, 59, 0}, 30);
    // Blocks of 8192 frames: several frames are decoded from one block.
    world.playLtc(signal, 0, 8192);

    // From the second frame, which confirms the first.
    ASSERT_GE(world.received.size(), 28u);
    // Entry 0 is the second encoded frame, :01, advanced to :02. The run also crosses a minute:
    // 10:23:59:24 is handed out as 10:24:00:00, so the carry is checked too.
    for (std::size_t index = 0; index < world.received.size(); ++index)
        EXPECT_EQ(world.received[index], signal.frames[index + 1].advancedByOneFrame()) << index;
    const LTCFrame shown = world.received.back();
    // The last frame handed to onFrame and the published one must be the same, or the display and
    // its listeners would disagree.
    EXPECT_EQ(world.receiver.lastFrame(), shown);
    EXPECT_EQ(world.receiver.timecodeText(), QString::fromStdString(shown.display()));
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("Receiving LTC"));
    EXPECT_TRUE(world.receiver.isReceiving());
    EXPECT_EQ(world.receiver.rateText(), QStringLiteral("25 fps"));
}

TEST(LTCReceiver, NamesTheRateOfTheLastFrame) {
    struct Case {
        test::LtcRate rate;
        QString text;
    };
    // 29.97 is named by its nominal rate, 30, with DF for drop-frame, which tells it from plain
    // 30.
    for (const Case& c : {Case{{24, false}, QStringLiteral("24 fps")}, Case{{29.97, true}, QStringLiteral("30 fps DF")},
                          Case{{30, false}, QStringLiteral("30 fps")}}) {
        ReceiverWorld world;
        world.listenTo(kStereoInput);
        world.playLtc(test::encodeLtc(c.rate, 48000, {1, 2, 3, 4}, 12));
        EXPECT_EQ(world.receiver.rateText(), c.text);
    }
}

// Two bounds are checked: the signal must survive gaps below half a second, and must be given up
// by three quarters of a second.
TEST(LTCReceiver, SaysNoLTCSignalWithinThreeQuartersOfASecondAndRecoversWithTheNextFrame) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    world.playLtc(test::encodeLtc({25, false}, 48000, {1, 0, 0, 0}, 10));
    const QString lastShown = world.receiver.timecodeText();
    ASSERT_TRUE(world.receiver.isReceiving());

    // One millisecond short of the half second; a shorter limit would make the state flicker on
    // brief dropouts.
    world.time.advance(499ms);
    EXPECT_TRUE(world.receiver.isReceiving()) << "not yet half a second without frames";
    // 499 + 251 = 750 ms, the latest moment at which the loss must show.
    world.time.advance(251ms);
    EXPECT_FALSE(world.receiver.isReceiving());
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("No LTC signal"));
    EXPECT_EQ(world.receiver.timecodeText(), lastShown) << "the last timecode stays";
    EXPECT_EQ(world.receiver.rateText(), QStringLiteral("25 fps"));
    EXPECT_TRUE(world.receiver.isCapturing());

    // Neither start() nor a setting is called for: the capture never stopped, so frames alone
    // bring the state back.
    world.playLtc(test::encodeLtc({25, false}, 48000, {2, 0, 0, 0}, 5));
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("Receiving LTC"));
    EXPECT_TRUE(world.receiver.isReceiving());
}

TEST(LTCReceiver, GoesBackToIdleTextsWhenTimecodeControlIsTurnedOff) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    world.playLtc(test::encodeLtc({25, false}, 48000, {1, 0, 0, 0}, 10));
    ASSERT_TRUE(world.receiver.isReceiving());

    // The change reaches the receiver through the event loop, so nothing can be checked before
    // settle().
    world.settings.tcControlEnabled.set(false);
    ReceiverWorld::settle();
    expectIdle(world.receiver, QStringLiteral("TC Control is disabled"));
    EXPECT_FALSE(world.inputs.isRunning());
}

TEST(LTCReceiver, FollowsAChannelChangeWithoutRestartingTheCapture) {
    ReceiverWorld world;
    world.listenTo(kStereoInput, 1);
    const test::LtcSignal signal = test::encodeLtc({25, false}, 48000, {3, 0, 0, 0}, 10);
    // playLtc() counts channels from 0 and the setting from 1, so the 1 here is the channel that
    // setting 2 reads.
    world.playLtc(signal, 1);
    EXPECT_TRUE(world.received.empty()) << "LTC on channel 2 while channel 1 is read";

    world.settings.ltcInputChannel.set(2);
    ReceiverWorld::settle();
    world.playLtc(signal, 1);
    EXPECT_FALSE(world.received.empty());
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("Receiving LTC"));

    // Another change while receiving: it must not drop the state back to listening.
    world.settings.ltcInputChannel.set(0);
    ReceiverWorld::settle();
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("Receiving LTC")) << "the status is not interrupted";
    EXPECT_TRUE(world.receiver.isReceiving());
    EXPECT_EQ(world.inputs.openCount(), 1) << "the capture was not restarted";
}

// Each reopening interrupts the timecode, so writing a value that is already set, or calling
// start() again, must not cause one.
TEST(LTCReceiver, ReconfiguresOnlyWhenTheSwitchOrTheDeviceReallyChanges) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    world.receiver.start();
    world.settings.tcControlEnabled.set(true);
    world.settings.ltcInputDeviceUID.set(kStereoInput);
    ReceiverWorld::settle();
    EXPECT_EQ(world.inputs.openCount(), 1);

    const QString other = QStringLiteral("scripted:Other");
    // A device has to be in both places: the device list makes it count as connected, and the
    // scripted inputs make it open.
    world.devices.inputs.append({other, QStringLiteral("Other"), 8});
    world.inputs.addDevice(other, {96000, 8});
    world.settings.ltcInputDeviceUID.set(other);
    ReceiverWorld::settle();
    EXPECT_EQ(world.inputs.openCount(), 2);
    EXPECT_TRUE(world.receiver.isCapturing());
}

TEST(LTCReceiver, PublishesTheLevelOfTheChannelReadAtMostEveryQuarterSecond) {
    ReceiverWorld world;
    world.listenTo(kStereoInput, 1);
    std::vector<float> halfScale(2 * 1024);
    // The step of 2 fills the first channel of each pair and leaves the second silent. Samples
    // alternate between -0.5 and 0.5, so the peak is 20·log10(0.5) = -6.02 dB.
    for (std::size_t k = 0; k < halfScale.size(); k += 2) halfScale[k] = (k / 2) % 2 ? 0.5f : -0.5f;
    world.play(halfScale, 2);
    EXPECT_NEAR(world.receiver.inputPeakDB(), -6.02, 0.01);

    // A quieter block 21 ms later is not published; one more than 0.25 s later is.
    for (float& sample : halfScale) sample /= 10;
    world.play(halfScale, 2);
    EXPECT_NEAR(world.receiver.inputPeakDB(), -6.02, 0.01);
    // The second block's 21.3 ms and these 240 ms make more than 250 ms since the level was
    // published, so the next block may replace it: 0.05 is -26.02 dB.
    world.time.advance(240ms);
    world.play(halfScale, 2);
    EXPECT_NEAR(world.receiver.inputPeakDB(), -26.02, 0.01);
}

TEST(LTCReceiver, DropsFramesStillOnTheirWayWhenTheCaptureStops) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    const test::LtcSignal signal = test::encodeLtc({25, false}, 48000, {4, 0, 0, 0}, 10);
    // 16384 samples hold eight whole frames of 1920, enough for several to be decoded and waiting.
    const std::vector<float> block = test::interleave(signal.samples, 0, 16384, 2, 0);
    // Delivered directly, because play() would settle after the block and publish the frames
    // before the stop.
    ASSERT_TRUE(world.inputs.deliver(block.data(), 16384));
    // The stop reaches the main thread before the frames' wake-up does.
    world.settings.tcControlEnabled.set(false);
    // Sends posted events alone, not the full passes that settle() makes, so the stop is handled
    // first.
    QCoreApplication::sendPostedEvents();
    ReceiverWorld::settle();

    EXPECT_TRUE(world.received.empty());
    expectIdle(world.receiver, QStringLiteral("TC Control is disabled"));

    // Nor do they reach the next capture.
    world.settings.tcControlEnabled.set(true);
    ReceiverWorld::settle();
    // A new capture must start with nothing queued; a leftover frame would show old timecode as if
    // it had just come in.
    EXPECT_TRUE(world.received.empty());
    EXPECT_EQ(world.receiver.statusText(), QStringLiteral("Listening for LTC…"));
}

TEST(LTCReceiver, SkipsABlockLargerThanItsCaptureBuffer) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    const test::LtcSignal signal = test::encodeLtc({25, false}, 48000, {4, 0, 0, 0}, 15);
    // One frame beyond the limit, the smallest block that must be refused.
    const int frames = LTCReceiver::kCaptureFrames + 1;
    const std::vector<float> block = test::interleave(signal.samples, 0, frames, 2, 0);
    world.inputs.deliver(block.data(), frames);
    ReceiverWorld::settle();
    EXPECT_TRUE(world.received.empty());
    // The level is still at rest, so the block was dropped whole and not cut to fit.
    EXPECT_EQ(world.receiver.inputPeakDB(), -120.0);
}

}  // namespace
}  // namespace orvelo
