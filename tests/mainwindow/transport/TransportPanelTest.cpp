// The transport panel driven offscreen over a real engine and a 2 s clip: which buttons are
// enabled for each row and editing flag, LOOP, the readout clicks, a drag on the scrub bar
// that seeks live and resumes play after release (and never plays into a later drag or past
// a pause), the scrub that ends a reverse shuttle, the overlay that follows the engine while
// the clip rolls, the centre mode that survives a restart, and the caption that says when the
// clip's file stops answering. With ORVELO_SCREENSHOT_DIR set, pictures of the panel are kept
// there for a look by eye.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

#include <cmath>

#include "Patience.h"
#include "StallingFifo.h"
#include "StallingFuseFile.h"
#include "TestMedia.h"
#include "TransportWorld.h"
#include "mainwindow/transport/AutoModeLabel.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/LoopButton.h"
#include "mainwindow/transport/PlayheadOverlay.h"
#include "mainwindow/transport/ReadoutBlock.h"
#include "mainwindow/transport/ScrubBar.h"
#include "mainwindow/transport/ScrubController.h"
#include "mainwindow/transport/ScrubFrameFollower.h"
#include "mainwindow/transport/SeekBarPanel.h"
#include "mainwindow/transport/TransportButtonLook.h"
#include "mainwindow/transport/TransportPanel.h"
#include "mainwindow/transport/TransportRoundButton.h"
#include "mainwindow/transport/TrimButton.h"
#include "mainwindow/transport/TrimButtonRow.h"
#include "mainwindow/transport/TrimController.h"
#include "ui/Theme.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::fileNameOf;
using test::kPatienceMs;
using test::transportClip;
using test::transportClipAt;

// The panel is built over the same world as the playback objects it drives, and tests reach it
// through real mouse and key events or through state flags, then read back its widgets, the player
// and the relayed commands. A typical test cues a row, starts play and acts on the scrub bar;
// advance() moves time for the live-seek and resume delays. The player's playback state is
// refreshed by hand where a widget must reflect a change in the engine. The last test needs no
// panel and checks the frame-following rule on plain values.
class TransportPanelTest : public testing::Test {
protected:
    test::TransportWorld world;
    // The members are declared in order of use: the scrub controller takes the world's shuttle,
    // and the panel takes both. Destruction runs the other way, so the panel goes first.
    ScrubController scrub{world.context(), *world.shuttle};
    TransportPanel panel{world.context(), {*world.playPause, *world.shuttle, *world.navigator, *world.autoMode, scrub}};

    // Never shown (but for the one test that needs a window): painting a window runs Qt's
    // own image threads, which the thread sanitizer cannot follow.
    void SetUp() override { panel.resize(900, panel.sizeHint().height()); }

    // Returns with the row loaded, the engine on its cue frame and the playback state refreshed. A
    // failed ASSERT ends this helper and marks the test failed, but the calling test carries on
    // with its next line.
    void cue(QList<PlaylistItem> rows, int index) {
        world.setRows(std::move(rows));
        world.activation->handleDoubleClick(index);
        world.settle();
        ASSERT_TRUE(world.player->isFileLoaded());
        ASSERT_TRUE(world.waitForEngineFrame(cueFrame(*world.playlist.currentItem())));
        world.player->updatePlaybackState();
    }

    // This toggles, so the clip must be paused when it is called; on a rolling clip it would pause
    // and the assertion would fail.
    void play() {
        world.playPause->togglePlayPause();
        world.settle();
        ASSERT_TRUE(world.engineRolling());
        world.player->updatePlaybackState();
    }

    ScrubBar& bar() { return panel.seekBar().scrubBar(); }
    // The pointer position of a frame on the scrub bar (the clip's last frame is 49).
    QPointF pointAt(double frame) { return {frame / 49.0 * bar().width(), ScrubBar::kHitHeight / 2.0}; }
    // Qt separates the button that caused an event from the buttons held during it: a press has
    // the left button in both, a move only in the held set, a release only as the cause.
    // sendEvent() delivers at once, so the bar has handled the event on return.
    void send(QEvent::Type type, double frame, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF at = pointAt(frame);
        QMouseEvent event(type, at, bar().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&bar(), &event);
    }
    void press(double frame) { send(QEvent::MouseButtonPress, frame, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(double frame) { send(QEvent::MouseMove, frame, Qt::NoButton, Qt::LeftButton); }
    void release(double frame) { send(QEvent::MouseButtonRelease, frame, Qt::LeftButton, Qt::NoButton); }
    // The 70 ms exceed the 0.06 s between live seeks, so the move is not held back by the press
    // before it.
    void drag(double from, double to) {
        press(from);
        world.advance(milliseconds(70));
        moveTo(to);
        release(to);
    }

    // Does nothing unless the environment names a folder. The dark look is set on the whole
    // application and stays for later tests in the same process; grab() renders the panel without
    // showing it.
    void keepScreenshot(const char* name) {
        const QByteArray folder = qgetenv("ORVELO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        applyDarkAppearance(*qApp);  // the look the application starts with
        QApplication::processEvents();
        panel.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
};

// The first block checks the panel before a row is cued. Two rows follow, so that Previous and
// Next each meet the end of the list once.
TEST_F(TransportPanelTest, ButtonsFollowTheRowAndTheEditingFlags) {
    EXPECT_FALSE(panel.loopButton().isEnabled());
    EXPECT_FALSE(panel.rewindButton().isEnabled());
    EXPECT_FALSE(panel.fastForwardButton().isEnabled());
    EXPECT_FALSE(panel.autoButton().isEnabled());
    EXPECT_FALSE(panel.playPauseButton().isEnabled());
    EXPECT_FALSE(panel.previousButton().isEnabled());
    EXPECT_FALSE(panel.nextButton().isEnabled());
    EXPECT_EQ(panel.elapsedReadout().valueText(), "00:00");
    EXPECT_EQ(panel.timecodeReadout().valueText(), "00:00:00:00");
    EXPECT_FALSE(panel.seekBar().trimButtons().cueBlackButton()->isEnabled());
    EXPECT_FALSE(panel.seekBar().trimButtons().clearButton()->isEnabled());
    keepScreenshot("transport-panel-no-clip");

    const std::string clip = transportClip();
    cue({clipRow(clip), clipRow(transportClipAt(QDir::tempPath().toStdString() + "/orvelo-panel", "second.mov"))}, 0);
    EXPECT_TRUE(panel.loopButton().isEnabled());
    EXPECT_TRUE(panel.rewindButton().isEnabled());
    EXPECT_TRUE(panel.fastForwardButton().isEnabled());
    EXPECT_TRUE(panel.autoButton().isEnabled());
    EXPECT_TRUE(panel.playPauseButton().isEnabled());
    EXPECT_FALSE(panel.previousButton().isEnabled()) << "no clip lies before the first row";
    EXPECT_TRUE(panel.nextButton().isEnabled());
    EXPECT_TRUE(panel.seekBar().trimButtons().cueBlackButton()->isEnabled());

    // Each editing flag is raised alone, which shows that either one by itself disables play.
    world.state.setIsEditingTimecode(true);
    EXPECT_FALSE(panel.playPauseButton().isEnabled());
    world.state.setIsEditingTimecode(false);
    world.state.setIsEditingClipName(true);
    EXPECT_FALSE(panel.playPauseButton().isEnabled());
    world.state.setIsEditingClipName(false);

    world.activation->handleDoubleClick(1);
    world.settle();
    EXPECT_TRUE(panel.previousButton().isEnabled());
    EXPECT_FALSE(panel.nextButton().isEnabled());
    // A focused button would take Space for itself, so no widget in the panel, however deep, may
    // accept focus.
    for (QWidget* widget : panel.findChildren<QWidget*>())
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->metaObject()->className();
}

TEST_F(TransportPanelTest, TheTrimButtonsUnderTheSeekBarAreTheTrimLookAndRunTheTrimEdits) {
    // The hooks below hold this object by reference, so they may run only while this test body
    // does.
    TrimController trims{world.context(), *world.preloader, *world.playPause};
    panel.seekBar().setTrimHooks({
        .setInAtPlayhead = [&] { trims.setInAtPlayhead(); },
        .setOutAtPlayhead = [&] { trims.setOutAtPlayhead(); },
        .clearTrim = [&] { trims.clearTrim(); },
        .toggleStartInBlack = [&] { trims.toggleStartInBlack(); },
        .trimRangeSummary = [](const PlaylistItem&) { return QStringLiteral("IN → OUT"); },
    });
    EXPECT_TRUE(panel.seekBar().findChildren<QPushButton*>().isEmpty()) << "no plain buttons left";
    TrimButtonRow& row = panel.seekBar().trimButtons();
    const struct {
        TrimButton* button;
        const char* label;
        const char* help;
    } looks[] = {
        {row.inButton(), "I", "Set IN at current playhead (I)"},
        {row.outButton(), "O", "Set OUT at current playhead (O)"},
        {row.clearButton(), "X", "Clear trim (X)"},
        {row.cueBlackButton(), "B",
         "Cue this clip in black. On cue, the device shows a black frame; Play starts the clip from its first frame."},
    };
    for (const auto& look : looks) {
        EXPECT_EQ(look.button->text(), QString::fromUtf8(look.label));
        EXPECT_EQ(look.button->toolTip(), QString::fromUtf8(look.help));
        EXPECT_EQ(look.button->sizeHint(), QSize(22, 18)) << look.label;
    }
    EXPECT_FALSE(row.clearButton()->isEnabled());
    EXPECT_FALSE(row.cueBlackButton()->isEnabled());

    cue({clipRow(transportClip())}, 0);
    // The playhead is placed by hand, since the trim edits read the scrub frame. OUT is exclusive:
    // with the playhead on 30 it is stored as 31, so frame 30 is still played.
    world.state.setScrubFrame(10);
    row.inButton()->click();
    world.state.setScrubFrame(30);
    row.outButton()->click();
    EXPECT_EQ(world.playlist.currentItem()->inFrame, 10);
    EXPECT_EQ(world.playlist.currentItem()->outFrame, 31);
    EXPECT_TRUE(row.clearButton()->isEnabled());
    EXPECT_TRUE(panel.seekBar().trimSummary().isVisibleTo(&panel));

    // Cue in black is a toggle on the row, and the button must change its look along with the
    // row's flag.
    row.cueBlackButton()->click();
    EXPECT_TRUE(world.playlist.currentItem()->startInBlack);
    EXPECT_EQ(row.cueBlackButton()->look(), TrimButton::Look::cueBlackOn);
    row.clearButton()->click();
    EXPECT_FALSE(world.playlist.currentItem()->inFrame.has_value());
    EXPECT_FALSE(row.clearButton()->isEnabled());
}

// Qt delivers a shortcut to the active window, so this test has to show the panel and wait for
// activation.
TEST_F(TransportPanelTest, SpaceTogglesPlayOnlyWhileThePlayButtonIsEnabled) {
    cue({clipRow(transportClip())}, 0);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    world.state.setIsEditingTimecode(true);
    QTest::keyClick(&panel, Qt::Key_Space);
    // The wait has to outlast the flash, or the check could pass just because the click had not
    // come yet.
    QTest::qWait(300);  // a button's shortcut clicks it after a short flash
    EXPECT_FALSE(world.engineRolling()) << "Space does nothing while the timecode is edited";

    world.state.setIsEditingTimecode(false);
    QTest::keyClick(&panel, Qt::Key_Space);
    // The click arrives after the key press returns, so the result is polled for and not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.engineRolling(); }, 1000));
    world.playPause->togglePlayPause();
    world.settle();
}

TEST_F(TransportPanelTest, LoopButtonTogglesTheRowAsAnUndoableEditAndMarksTheProject) {
    PlaylistItem row = clipRow(transportClip());
    row.autoplayNext = true;
    cue({row}, 0);
    QUndoStack undo;
    // The undo stack is attached and the unsaved mark cleared after the cue, so what is found
    // below comes from the click.
    world.playlist.setUndoStack(&undo);
    world.project->setHasUnsavedChanges(false);

    QTest::mouseClick(&panel.loopButton(), Qt::LeftButton);
    std::optional<PlaylistItem> current = world.playlist.currentItem();
    EXPECT_TRUE(current->isLooping);
    EXPECT_FALSE(current->autoplayNext) << "loop on switches the auto modes off";
    EXPECT_TRUE(panel.loopButton().isActive());
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    EXPECT_EQ(undo.undoText(), "Toggle Loop");

    // The row is put into loop with an auto mode by editing it directly, because switching loop on
    // with the button clears those modes. The second click then shows that loop off touches
    // nothing but the loop.
    current->autoplayFirst = true;
    world.playlist.updateItem(*current);
    QTest::mouseClick(&panel.loopButton(), Qt::LeftButton);
    EXPECT_FALSE(world.playlist.currentItem()->isLooping);
    EXPECT_TRUE(world.playlist.currentItem()->autoplayFirst) << "loop off leaves the auto modes alone";
}

// A click on either time readout switches the shared display mode, so both change together: the 2
// s clip at its start reads 00:00:02 remaining in the hours form.
TEST_F(TransportPanelTest, ReadoutClicksSwitchUnitsAndAskForTheTimecodeEntry) {
    cue({clipRow(transportClip())}, 0);
    QSignalSpy edits(&panel, &TransportPanel::timecodeEditRequested);

    QTest::mouseClick(&panel.remainingReadout(), Qt::LeftButton);
    EXPECT_EQ(world.state.timeDisplayMode(), TimeDisplayMode::hoursMinutesSeconds);
    EXPECT_EQ(panel.elapsedReadout().valueText(), "00:00:00");
    EXPECT_EQ(panel.remainingReadout().valueText(), "00:00:02");
    QTest::mouseClick(&panel.elapsedReadout(), Qt::LeftButton);
    EXPECT_EQ(world.state.timeDisplayMode(), TimeDisplayMode::minutesSeconds);

    QTest::mouseClick(&panel.timecodeReadout(), Qt::LeftButton);
    QTest::mouseDClick(&panel.timecodeReadout(), Qt::LeftButton);
    // A double click also delivers ordinary presses, so the exact number of requests is left open;
    // the first must be the plain request and the last the one that selects the text.
    ASSERT_GE(edits.count(), 2);
    EXPECT_FALSE(edits.first().at(0).toBool());
    EXPECT_TRUE(edits.last().at(0).toBool()) << "a double click selects all";
    EXPECT_EQ(panel.timecodeReadout().cursor().shape(), Qt::IBeamCursor);

    // The entry starts without a parent. Once it sits inside the centre stack, Qt's parent
    // ownership deletes it with the panel.
    auto* entry = new QLineEdit;
    panel.setTimecodeEntryWidget(entry);
    world.state.setIsEditingTimecode(true);
    EXPECT_TRUE(panel.centreStack().currentWidget()->isAncestorOf(entry));
    world.state.setIsEditingTimecode(false);
    EXPECT_EQ(panel.centreStack().currentWidget(), &panel.timecodeReadout());
}

TEST_F(TransportPanelTest, ADragSeeksLiveAndResumesPlayAfterRelease) {
    cue({clipRow(transportClip())}, 0);
    play();
    // Mirroring starts after play, so the relays counted below begin with the drag's own pause.
    world.becomeMirroringPrimary(test::TransportWorld::Firing::on);
    EXPECT_TRUE(bar().hidePlayhead()) << "the overlay draws the rolling playhead";
    EXPECT_TRUE(panel.seekBar().overlay().isActive());

    press(5);
    EXPECT_FALSE(world.engineRolling()) << "a drag pauses the clip";
    EXPECT_FALSE(bar().hidePlayhead()) << "the scrub bar draws the playhead under the pointer";
    EXPECT_FALSE(panel.seekBar().overlay().isActive());
    // Waiting 70 ms makes the move to 20 due for a live seek. The move to 21 follows with no time
    // between, so it changes the playhead and not the engine.
    world.advance(milliseconds(70));
    moveTo(20);
    EXPECT_TRUE(world.waitForEngineFrame(20)) << "a live seek";
    moveTo(21);
    EXPECT_EQ(scrub.lastScrubSeekFrame(), 20) << "a second move within 0.06 s is not sought";
    EXPECT_EQ(world.state.scrubFrame(), 21) << "but the playhead follows the pointer";
    world.advance(milliseconds(70));
    moveTo(10);
    release(10);
    EXPECT_TRUE(world.waitForEngineFrame(10));
    EXPECT_FALSE(world.state.isScrubbing());
    // The seeks made along the way are not sent. The other machine gets one pause at the press and
    // one goto at the release: frame 10 at 25 frames a second is 0.4 s.
    ASSERT_EQ(world.directCommands().size(), 2u);
    EXPECT_EQ(world.directCommands()[0].kind(), OSCCommand::Case::pause);
    EXPECT_EQ(world.directCommands()[1].kind(), OSCCommand::Case::gotoSeconds);
    EXPECT_DOUBLE_EQ(world.directCommands()[1].number(), 0.4);
    EXPECT_EQ(world.relays.size(), 2u) << "only the live actions so far";

    // Together the steps bracket the resume delay: at 60 ms the clip must still stand, and at 90
    // ms, past the 80 ms, it must roll.
    world.advance(milliseconds(60));
    EXPECT_FALSE(world.engineRolling()) << "the resume waits 0.08 s";
    world.advance(milliseconds(30));
    EXPECT_TRUE(world.engineRolling());
    ASSERT_EQ(world.relays.size(), 3u);
    EXPECT_EQ(world.relays[2].cmd.kind(), OSCCommand::Case::play);
    EXPECT_TRUE(world.relays[2].leadMs.has_value()) << "the Backup plays on the gated deadline";
    world.playPause->togglePlayPause();
    world.settle();
}

// The first release arms a resume 0.08 s later. The press at 30 ms has to hold it back, although
// the clip is already paused by then, and has to remember that play is still owed, so that the
// second release brings it back.
TEST_F(TransportPanelTest, TheResumeNeverPlaysIntoALaterDragOrPastAPause) {
    cue({clipRow(transportClip())}, 0);
    play();
    drag(5, 10);
    world.advance(milliseconds(30));
    press(12);
    world.advance(milliseconds(200));
    EXPECT_FALSE(world.engineRolling()) << "no late play while the second drag lasts";
    release(12);
    world.advance(milliseconds(100));
    EXPECT_TRUE(world.engineRolling()) << "the second drag resumes what the first paused";

    // The two toggles fall inside the delay. A resume that survived them would start the clip
    // after the operator's last action was a pause.
    drag(15, 20);
    world.playPause->togglePlayPause();  // plays
    world.playPause->togglePlayPause();  // and pauses again, within the 0.08 s
    world.advance(milliseconds(200));
    EXPECT_FALSE(world.engineRolling()) << "the pause stands";
}

TEST_F(TransportPanelTest, AScrubEndsAReverseShuttleFully) {
    cue({clipRow(transportClip())}, 0);
    // Starting from frame 40 leaves the shuttle frames to run back through before the press at 30.
    world.player->seekToFrame(40);
    world.settle();
    world.shuttle->pressJ();
    ASSERT_TRUE(world.player->isReversing());
    press(30);
    // The shuttle's state is spread over the player, the view state and the controller, so each
    // part is checked: the reverse itself, the speed shown, the rate put back to 1 and the watch
    // on the reverse run.
    EXPECT_FALSE(world.player->isReversing());
    EXPECT_EQ(world.state.jklSpeed(), 0);
    EXPECT_EQ(world.player->shuttleRateShadow(), 1);
    EXPECT_FALSE(world.shuttle->hasReverseWatch());
    release(30);
    EXPECT_TRUE(world.waitForEngineFrame(30));
}

TEST_F(TransportPanelTest, TheOverlayFollowsTheEngineWhileTheClipRolls) {
    PlaylistItem row = clipRow(transportClip());
    // A trim and a bookmark are set, yet the thumb is still placed against the whole clip's 49
    // steps and not against the trimmed range.
    row.inFrame = 5;
    row.outFrame = 45;
    row.bookmarks.append(TimecodeBookmark{QUuid::createUuid(), 25, {}});
    cue({row}, 0);
    play();
    PlayheadOverlay& overlay = panel.seekBar().overlay();
    ASSERT_TRUE(overlay.isTicking());
    const double width = overlay.width();
    // The frame is read just before the thumb while the clip keeps rolling, hence the allowance of
    // two frames: on a bar 490 wide, frame 10 belongs at 100 and anything from 80 to 120 passes.
    // Waiting for a frame above 8 makes sure play has moved on from IN at 5.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::int64_t frame = world.engineFrame();
        return overlay.placement() && frame > 8 &&
               std::abs(overlay.placement()->thumbCentre.x() - frame / 49.0 * width) <= 2 * width / 49.0;
    })) << "the thumb stands within two frames of the engine";
    EXPECT_TRUE(bar().hidePlayhead());
    keepScreenshot("transport-panel-playing");
    world.playPause->togglePlayPause();
    world.settle();
    // The panel learns of the pause through the playback state, so it is refreshed before the
    // overlay is checked.
    world.player->updatePlaybackState();
    EXPECT_FALSE(overlay.isTicking()) << "paused, the scrub bar draws the playhead again";
    EXPECT_FALSE(overlay.isShowing());
    EXPECT_FALSE(bar().hidePlayhead());
}

// Clicks on the label step through the modes in the order embedded, relative, next bookmark. The
// countdown rounds up: from frame 0 to a bookmark at 30 is 30 / 25 = 1.2 s, shown as 00:02.
TEST_F(TransportPanelTest, TheCentreModeSurvivesARestart) {
    PlaylistItem marked = clipRow(transportClip());
    marked.bookmarks.append(TimecodeBookmark{QUuid::createUuid(), 30, {}});
    cue({marked}, 0);
    EXPECT_EQ(panel.modeLabel().captionText(), "EMBEDDED TIMECODE");
    QTest::mouseClick(&panel.modeLabel(), Qt::LeftButton);
    EXPECT_EQ(panel.modeLabel().captionText(), "RELATIVE TIMECODE");
    QTest::mouseClick(&panel.modeLabel(), Qt::LeftButton);
    EXPECT_EQ(panel.modeLabel().captionText(), "NEXT BOOKMARK");
    EXPECT_EQ(panel.centreStack().currentWidget(), &panel.countdownReadout());
    EXPECT_EQ(panel.countdownReadout().valueText(), "00:02");

    // The settings must reach the disk before a second UserDefaults opens the same path; that
    // object shares no memory with the first and so acts as the next launch.
    ASSERT_TRUE(world.store.store().flush());
    UserDefaults nextLaunch(world.store.path());
    const PlaylistViewState relaunched(nextLaunch);
    EXPECT_EQ(relaunched.tcCenterMode(), TCCenterMode::nextBookmark);

    PlaylistItem unmarked = clipRow(transportClip());
    // The fallback belongs to the caption alone. The stored mode must not be overwritten, or
    // passing over a row without bookmarks would lose the user's choice.
    world.setRows({unmarked});
    world.playlist.setCurrentIndex(0);
    EXPECT_EQ(panel.modeLabel().captionText(), "EMBEDDED TIMECODE") << "no bookmarks: the countdown reads as embedded";
    EXPECT_EQ(world.state.tcCenterMode(), TCCenterMode::nextBookmark) << "the stored mode is kept";
}

// An 8 s ProRes clip with no sound, large enough that its file is still being read while it
// plays, and a row of it.
PlaylistItem largeClipRow(const std::string& path) {
    // The details are written by hand and must agree with the generated clip: 25 frames a second
    // for 8 s is 200 frames.
    VideoFileInfo info;
    info.filename = QString::fromStdString(fileNameOf(path));
    info.frameRate = 25;
    info.totalFrames = 200;
    info.duration = 8;
    return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(path)), info);
}

// The arguments are ffmpeg's and generate a test picture. The caller has to check for an empty
// path before using the result.
std::string largeClip() {
    return engine::test::testMediaPath(
        {"transport-prores-8s.mov",
         {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=8", "-c:v", "prores_ks", "-profile:v", "3"}});
}

// A clip whose file stops answering while it plays: the caption over the timecode says in
// red that the source is not responding, in place of the readout's mode, and gives the
// mode back once the file answers again.
TEST_F(TransportPanelTest, TheCaptionSaysSoWhileTheClipsSourceIsNotResponding) {
    const std::string clip = largeClip();
    ASSERT_FALSE(clip.empty());
    engine::test::StallingFuseFile mounted(clip, "stops-answering.mov");
    // A machine where the FUSE mount cannot be set up skips the test with the reason, and does not
    // fail it.
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    // The player lets go of the file before its mount goes.
    const auto unloadFirst = qScopeGuard([&] {
        world.player->unloadFile();
        world.settle();
    });
    cue({largeClipRow(mounted.path())}, 0);
    const QString modeCaption = panel.modeLabel().captionText();
    EXPECT_EQ(modeCaption, "EMBEDDED TIMECODE");
    play();
    mounted.stall();
    // The playback state is refreshed on each poll, since the caption follows that state and not
    // the file directly.
    const auto captionBecomes = [&](const QString& caption) {
        return QTest::qWaitFor(
            [&] {
                world.player->updatePlaybackState();
                return panel.modeLabel().captionText() == caption;
            },
            kPatienceMs);
    };
    // The caption, its colour and its tooltip change together, and all three must go back after
    // the release, without the clip being loaded again.
    ASSERT_TRUE(captionBecomes("SOURCE NOT RESPONDING"));
    EXPECT_EQ(panel.modeLabel().captionColour(), transport_colors::red());
    EXPECT_TRUE(panel.modeLabel().toolTip().contains("drive or network share"))
        << panel.modeLabel().toolTip().toStdString();
    keepScreenshot("transport-panel-source-not-responding");

    mounted.release();
    ASSERT_TRUE(captionBecomes(modeCaption));
    EXPECT_EQ(panel.modeLabel().captionColour(), transport_colors::secondary());
    EXPECT_TRUE(panel.modeLabel().toolTip().startsWith("Click to cycle the readout"));
}

// A transport stream read from a FIFO: the writer hands over its first 2 s and then keeps
// the pipe open without writing, as a stalled feed does. The stream counts no frames, so
// the readouts count what played and say that the rest is unknown, also once it stalls.
TEST_F(TransportPanelTest, AStreamFromAPipeCountsWhatPlayedAndLeavesItsLengthUnknown) {
    // With 25 frames a second, "-g 25" puts a keyframe at least once a second, so the stream can
    // be decoded from points close together.
    const std::string stream = engine::test::testMediaPath(
        {"stream-4s.ts",
         {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=4", "-c:v", "libx264", "-preset", "veryfast",
          "-g", "25", "-pix_fmt", "yuv420p", "-f", "mpegts"}});
    ASSERT_FALSE(stream.empty());
    const auto bytes = std::size_t(QFileInfo(QString::fromStdString(stream)).size());
    // Half of the file's bytes is roughly half of its 4 s, which is where the figure of about 2 s
    // comes from.
    engine::test::StallingFifo feed(engine::test::scratchFolder() + "/feed.ts", stream, bytes / 2);
    // What the probe of a stream finds: a rate, but no length and no frame count.
    VideoFileInfo streamInfo;
    // The frame count and duration are left unset on purpose; a total here would give the readouts
    // a length to show.
    streamInfo.format = QStringLiteral("h264");
    streamInfo.width = 320;
    streamInfo.height = 180;
    streamInfo.frameRate = 25;
    const auto unloadFirst = qScopeGuard([&] {
        world.player->unloadFile();
        world.settle();
    });
    cue({PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(feed.path())), streamInfo)}, 0);
    ASSERT_EQ(world.playlist.currentItem()->fileInfo.totalFrames, 0) << "the stream counts no frames once cued";
    EXPECT_EQ(panel.remainingReadout().valueText(), "--:--");
    // The counter is one-based, so the first frame reads 1, and the dashes stand where the total
    // would be.
    EXPECT_EQ(panel.seekBar().frameCounter().text(), "1 / --");

    play();
    // The match is exact, so the polling has to catch the readout during the second in which it
    // shows this text.
    const auto played = [&](const char* elapsed) {
        return QTest::qWaitFor(
            [&] {
                world.player->updatePlaybackState();
                return panel.elapsedReadout().valueText() == elapsed;
            },
            kPatienceMs);
    };
    ASSERT_TRUE(played("00:01")) << panel.elapsedReadout().valueText().toStdString();
    EXPECT_EQ(panel.remainingReadout().valueText(), "--:--");
    EXPECT_TRUE(panel.seekBar().frameCounter().text().endsWith(" / --"));
    // The counter must have moved on from its first value, which shows that frames are counted
    // even though the total is unknown.
    EXPECT_NE(panel.seekBar().frameCounter().text(), "1 / --");
    EXPECT_NE(panel.timecodeReadout().valueText(), "00:00:00:00");
    keepScreenshot("transport-panel-stream");

    // The feed stalls after about 2 s: what played still counts, however long the stall lasts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            world.player->updatePlaybackState();
            return world.player->playbackState().sourceNotResponding;
        },
        kPatienceMs));
    // The elapsed time is kept at the moment the stall is reported and compared a second later: it
    // must neither run on with the clock nor fall back to zero.
    const QString elapsedAtStall = panel.elapsedReadout().valueText();
    EXPECT_NE(elapsedAtStall, "00:00");
    QTest::qWait(1000);
    world.player->updatePlaybackState();
    EXPECT_EQ(panel.elapsedReadout().valueText(), elapsedAtStall);
    EXPECT_EQ(panel.remainingReadout().valueText(), "--:--");
    keepScreenshot("transport-panel-stream-stalled");

    QTest::mouseClick(&panel.remainingReadout(), Qt::LeftButton);
    EXPECT_EQ(panel.remainingReadout().valueText(), "--:--:--") << "the hours form";
}

// followedFrame() is called on plain values, so no engine runs and the path need not exist. Its
// rules in numbers: 100 frames clamp to 0 through 99, and an OUT of 60 makes 59 the last frame of
// the trim.
TEST(ScrubFrameFollowing, PinsAtTheEndKeepsBeforeInAndClamps) {
    VideoFileInfo info;
    info.frameRate = 25;
    info.totalFrames = 100;
    PlaylistItem plain(QUrl::fromLocalFile(QStringLiteral("/media/a.mov")), info);
    PlaylistItem trimmed = plain;
    trimmed.inFrame = 20;
    trimmed.outFrame = 60;
    PlaylistItem single = plain;
    // With one frame, clamping would force the result to 0; the expected 3 shows that such a clip
    // takes the engine's frame as it is.
    single.fileInfo.totalFrames = 1;
    struct Case {
        const char* name;
        // The table refers to the rows declared above and does not copy them, so they have to
        // outlive it.
        const PlaylistItem& row;
        std::int64_t engine;
        bool atEnd;
        // An empty result means that the scrub frame stays where it is, as for engine frame 10
        // with IN at 20.
        std::optional<double> shown;
    };
    // The end flag alone does not pin the playhead. At engine frame 70 the trimmed row is held on
    // 59, but at 30, which lies before 59, the engine's frame is still followed.
    const Case table[] = {
        {"follows the engine", plain, 42, false, 42},
        {"clamps past the clip", plain, 140, false, 99},
        {"clamps below zero", plain, -3, false, 0},
        {"pinned on the last frame at the end", plain, 120, true, 99},
        {"pinned on the trim's last frame", trimmed, 70, true, 59},
        {"not pinned before the last frame", trimmed, 30, true, 30},
        {"stays put before IN", trimmed, 10, false, std::nullopt},
        {"a single-frame clip takes the engine's frame", single, 3, false, 3},
    };
    for (const Case& c : table)
        EXPECT_EQ(ScrubFrameFollower::followedFrame(c.row, c.engine, c.atEnd), c.shown) << c.name;
}

}  // namespace
}  // namespace orvelo
