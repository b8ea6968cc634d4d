// Trigger timecodes from LTC: the trigger text's frame number (including digits a project
// may hold that leave 64 bits), the choice of the row a forward step passes, the rows that
// never fire, and LTC audio through the real receiver cueing and then playing a real clip.

#include "ControlWorld.h"
#include "LtcSignal.h"
#include "TestMedia.h"
#include "player/EngineMetadataProbe.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;

// The number is the hours, minutes and seconds in seconds times the rate, plus the frames:
// 10:00:00:05 at 25 gives 36000 * 25 + 5 = 900005. Empty and non-numeric parts are passed over, so
// "10::00:00:05" and "x:10:00:00:05" still hold four numbers, while three or five numbers give no
// frame.
TEST(TriggerText, GivesTheLinearFrameOfFourNumbersAtTheRate) {
    struct Case {
        const char* text;
        int fps;
        std::optional<std::int64_t> frame;
    };
    // The two overlong rows leave 64 bits at different points. 99999999999999999 can be read, but
    // times 3600 * 25 it no longer fits. The twenty-digit number cannot even be read, and it must
    // not be passed over like the "x" above, or the rest would pass as 10:00:00:05.
    const Case cases[] = {
        {"10:00:00:05", 25, 900005},
        {"10;00;00;05", 25, 900005},
        {"10::00:00:05", 25, 900005},
        {"x:10:00:00:05", 25, 900005},
        {"10:00:00:29", 25, 900024},  // frames beyond the rate are held at its last frame
        {"00:01:00:00", 30, 1800},
        {"10:00:00", 25, std::nullopt},
        {"10:00:00:05:01", 25, std::nullopt},
        {"10:00:00:05", 0, std::nullopt},
        {"", 25, std::nullopt},
        {"99999999999999999:00:00:00", 25, std::nullopt},        // leaves 64 bits: no trigger
        {"99999999999999999999:10:00:00:05", 25, std::nullopt},  // a number 64 bits cannot hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LTCTriggerController::triggerLinearFrame(QString::fromLatin1(c.text), c.fps), c.frame);
    }
}

// At the default rate 10:00:00:00 is linear frame 900000 and one second is a step of 25 frames,
// which the step limits below count in.
LTCFrame at(int h, int m, int s, int f, int fps = 25) { return {h, m, s, f, false, fps}; }

// The row holds a real, playable clip, so a trigger that fails to fire cannot be blamed on its
// media. The text is stored as given; nothing here checks that it parses.
PlaylistItem triggered(const char* name, const char* trigger) {
    PlaylistItem row = clipRow(transportClip());
    row.displayName = QString::fromLatin1(name);
    row.triggerTC = QString::fromLatin1(trigger);
    return row;
}

class LTCTriggers : public testing::Test {
protected:
    // Trigger control must be on before frames are fed: with it off, a frame fires nothing and
    // clears the reference.
    void SetUp() override {
        world.transport.settings.tcControlEnabled.set(true);
        world.control->start();
    }

    // Feeds the frames and says which row names fired, in order.
    std::vector<std::string> fired(const std::vector<LTCFrame>& frames) {
        // Hands the frames straight to the trigger controller, without receiver or audio. The
        // result holds all the tagged lines since the recorder was last cleared, so a test that
        // calls this repeatedly must clear it in between.
        for (const LTCFrame& frame : frames) world.control->ltcTriggers().handleIncomingLTC(frame);
        return recorder.linesTagged("[TC-TRIGGER]");
    }

    test::ControlWorld world;
    log::Recorder recorder;
};

// A frame is compared with the one before it, the reference. Triggers after the reference and up
// to the new frame count as passed: from :00 to :01 fires B at :01, but from :01 to :02 does not,
// since B lies on the reference itself.
TEST_F(LTCTriggers, AForwardStepOfAtMostOneSecondFiresTheLatestTriggerItPasses) {
    struct Case {
        const char* name;
        std::vector<LTCFrame> frames;
        std::vector<std::string> lines;
    };
    // At 25 fps, 9:59:59:24 is frame 899999 and 10:00:00:24 is 900024, a step of exactly 25 that
    // still fires. It passes B, C and D; C and D share the latest trigger, and the earlier row
    // wins. Starting one frame sooner makes the step 26, and nothing fires. A long jump still
    // moves the reference, so the frame after it does not catch up on B.
    const Case cases[] = {
        {"one frame on", {at(10, 0, 0, 0), at(10, 0, 0, 1)}, {"[TC-TRIGGER] 10:00:00:01 → firing \"B\""}},
        {"the first frame only sets the reference", {at(10, 0, 0, 1), at(10, 0, 0, 2)}, {}},
        {"a jump past a second", {at(9, 59, 0, 0), at(10, 0, 5, 0), at(10, 0, 5, 1)}, {}},
        {"exactly one second", {at(9, 59, 59, 24), at(10, 0, 0, 24)}, {"[TC-TRIGGER] 10:00:00:24 → firing \"C\""}},
        {"one frame more than a second", {at(9, 59, 59, 23), at(10, 0, 0, 24)}, {}},
        {"backwards", {at(10, 0, 1, 0), at(10, 0, 0, 0)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        world.transport.setRows({triggered("A", "09:00:00:00"), triggered("B", "10:00:00:01"),
                                 triggered("C", "10:00:00:10"), triggered("D", "10:00:00:10")});
        world.transport.settings.tcControlEnabled.set(false);
        // The reference is dropped when a frame arrives while control is off, so this frame has to
        // be fed between the two settings. Otherwise the last frame of one case would be the
        // reference for the next.
        world.control->ltcTriggers().handleIncomingLTC(at(0, 0, 0, 0));  // forget the reference
        world.transport.settings.tcControlEnabled.set(true);
        EXPECT_EQ(fired(c.frames), c.lines);
    }
}

// The frames advance one at a time, so the steps to :02, :03, :04 and :05 each pass a single row.
// The attached audio and the folder are passed over in silence; the offline and the unplayable row
// each leave a line with the reason.
TEST_F(LTCTriggers, FoldersAttachedAudioOfflineAndUnplayableRowsNeverFire) {
    PlaylistItem audio = triggered("Sound", "10:00:00:02");
    audio.url = QUrl::fromLocalFile(QStringLiteral("/tmp/bed.wav"));
    audio.audioLinkedToPrev = true;
    PlaylistItem folder = PlaylistItem::folderNamed(QStringLiteral("Folder"));
    folder.triggerTC = QStringLiteral("10:00:00:03");
    PlaylistItem offline = triggered("Gone", "10:00:00:04");
    offline.url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/gone.mov"));
    installEngineMetadataProbe();
    // The empty file does exist on disk, which makes this row unplayable rather than offline and
    // leads to the other message.
    PlaylistItem broken(QUrl::fromLocalFile(QString::fromStdString(engine::test::writeScratchFile("broken.mov", ""))));
    broken.displayName = QStringLiteral("Broken");
    broken.triggerTC = QStringLiteral("10:00:00:05");
    world.transport.setRows({triggered("Still", "01:00:00:00"), audio, folder, offline, broken});
    const int currentBefore = world.transport.playlist.currentIndex();
    EXPECT_EQ(fired({at(10, 0, 0, 1), at(10, 0, 0, 2), at(10, 0, 0, 3), at(10, 0, 0, 4), at(10, 0, 0, 5)}),
              (std::vector<std::string>{
                  "[TC-TRIGGER] 10:00:00:04 → \"Gone\" is offline — skipped",
                  "[TC-TRIGGER] 10:00:00:05 → \"Broken\" cannot be played — skipped: \u201cbroken.mov\u201d is not a "
                  "media file ORVELO can read; it may be damaged or incomplete."}));
    // A skipped row must not be cued either, so the current row is compared with the one noted
    // before the frames.
    EXPECT_EQ(world.transport.playlist.currentIndex(), currentBefore);
}

// Frame :02 would fire A if control were on. Switched off, it clears the reference instead. Back
// on, :02 merely sets a new reference and :03 starts beyond the trigger, so A stays silent; a
// reference kept from :01 would have fired it.
TEST_F(LTCTriggers, ControlSwitchedOffOrAReorderForgetsTheReference) {
    world.transport.setRows({triggered("A", "10:00:00:02")});
    world.control->ltcTriggers().handleIncomingLTC(at(10, 0, 0, 1));
    world.transport.settings.tcControlEnabled.set(false);
    world.control->ltcTriggers().handleIncomingLTC(at(10, 0, 0, 2));
    EXPECT_FALSE(world.control->ltcTriggers().lastLTCLinear());
    world.transport.settings.tcControlEnabled.set(true);
    EXPECT_TRUE(fired({at(10, 0, 0, 2), at(10, 0, 0, 3)}).empty());
}

TEST_F(LTCTriggers, AFollowingBackupIgnoresIncomingLTC) {
    world.transport.setRows({triggered("A", "10:00:00:02")});
    world.transport.becomeFollowingBackup();
    // The frames enter through the receiver's callback, so its connection to the triggers is
    // covered too. On a machine that is not following, this pair would fire A.
    world.ltcReceiver.onFrame(at(10, 0, 0, 1));
    world.ltcReceiver.onFrame(at(10, 0, 0, 2));
    EXPECT_TRUE(recorder.linesTagged("[TC-TRIGGER]").empty());
}

TEST_F(LTCTriggers, LTCAudioThroughTheReceiverCuesThePassedRowAndPlaysItATenthLater) {
    const QString input = QStringLiteral("scripted:Stereo In");
    world.audioDevices.inputs = {{input, QStringLiteral("Stereo In"), 2}};
    world.ltcInputs.addDevice(input, {48000, 2});
    world.transport.settings.ltcInputChannel.set(0);
    world.transport.settings.ltcInputDeviceUID.set(input);
    world.ltcReceiver.start();
    world.settle();
    world.transport.setRows({triggered("Opener", "01:00:00:00"), triggered("Main", "10:00:00:06")});

    const test::LtcSignal signal = test::encodeLtc({25, false}, 48000, {10, 0, 0, 0}, 12);
    // Spreads the mono signal over two-channel samples with the timecode on channel 0, the channel
    // chosen in the settings above. From here on samples.size() / 2 is the number of sample
    // frames.
    const std::vector<float> samples = test::interleave(signal.samples, 0, int(signal.samples.size()), 2, 0);
    constexpr int kBlock = 480;  // 10 ms
    bool cued = false;
    // One timecode frame at 25 fps lasts 48000 / 25 = 1920 samples, or four blocks, so the cue is
    // looked for at a finer step than the timecode moves.
    for (std::size_t first = 0; first < samples.size() / 2; first += kBlock) {
        const int frames = std::min<int>(kBlock, int(samples.size() / 2 - first));
        world.ltcInputs.deliver(samples.data() + first * 2, frames);
        // Lets the decoded frames reach the controller before the row is checked and before the
        // clock moves on.
        world.settle();
        // The state is checked on the first block that shows the new row, because the clock steps
        // that follow bring the play closer and would end the parked state.
        if (!cued && world.transport.playlist.currentIndex() == 1) {
            cued = true;
            // Cued as a double click cues: on its first frame, not yet playing.
            EXPECT_TRUE(world.transport.player->isFileLoaded());
            EXPECT_FALSE(world.transport.engineRolling());
        }
        // Moves the clock by the length of the block, so that the delay before the play runs in
        // step with the audio.
        world.transport.advance(milliseconds(10));
    }
    ASSERT_TRUE(cued);
    EXPECT_TRUE(recorder.contains("[TC-TRIGGER] 10:00:00:06 → firing \"Main\""));
    // 150 ms is longer than the tenth of a second between cue and play, wherever in the loop the
    // cue came.
    world.transport.advance(milliseconds(150));
    EXPECT_TRUE(world.transport.engineRolling());
}

// Nothing settles between the trigger and the 150 ms step, so the play falls due while the file
// may still be opening.
TEST_F(LTCTriggers, ATriggeredRowStartsOnTheFrameItWasCuedOnWithoutOpeningItAgain) {
    PlaylistItem main = triggered("Main", "10:00:00:02");
    main.inFrame = 10;
    world.transport.setRows({triggered("Opener", "01:00:00:00"), main});
    EXPECT_EQ(fired({at(10, 0, 0, 1), at(10, 0, 0, 2)}),
              (std::vector<std::string>{"[TC-TRIGGER] 10:00:00:02 → firing \"Main\""}));
    // The cue is on its way while the trigger's play falls due; the play follows the cue.
    world.transport.advance(milliseconds(150));
    ASSERT_TRUE(world.transport.settle());
    // Past frame 10 the clip has really moved on from its in point, and is not just parked there
    // with the engine rolling.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return world.transport.engineRolling() && world.transport.engineFrame() > 10; }, 10'000));
    EXPECT_TRUE(test::TransportWorld::waitForLine(
        recorder, "[PLAYBACK] Continuing from the parked asset reader (currentFrameNumber=10)"));
    // One loadFile line means that the play used the file the cue had opened; a second would be a
    // reload. The match is on the start of the line, so other [LOAD] lines do not count.
    const std::vector<std::string> loads = recorder.linesTagged("[LOAD]");
    EXPECT_EQ(
        std::count_if(loads.begin(), loads.end(),
                      [](const std::string& line) { return line.rfind("[LOAD] VideoFilePlayer loadFile:", 0) == 0; }),
        1);
}

}  // namespace
}  // namespace orvelo
