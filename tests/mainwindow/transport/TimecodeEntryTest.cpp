// The timecode entry on a real clip, driven through its field: typing a position seeks there
// and closes the entry, the landing is checked half a second later, Escape, loss of focus
// and a click outside every text field close it without a seek, and each step writes its
// system-log and debug-log lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "../../remote/Screenshots.h"
#include "TransportWorld.h"
#include "WindowClicks.h"
#include "mainwindow/transport/TimecodeEntryController.h"
#include "mainwindow/transport/TimecodeEntryField.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;

// Drives a timecode entry controller through the text field bound to it, in an active window that
// also holds a second text field and a button, so that focus and clicks have somewhere else to go.
// A test cues a row, opens the entry, waits for the focus and types. Results are read from the
// shared transport state, the engine's frame and two logs: the recorder's and the lines the
// controller passes to its callback. Seeks and focus changes are waited for in real time, while
// the landing check runs only when a test advances the world's time.
class TimecodeEntry : public testing::Test {
protected:
    TimecodeEntry() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(otherTextField);
        layout->addWidget(button);
        window.resize(320, 160);
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active, so the focus waits in
        // the tests depend on this one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void cue(PlaylistItem row) { world.cueOnlyRow(row); }
    // The focus is waited for because keys and focus-loss cases mean nothing before the field has
    // it. A failed ASSERT leaves only this helper, not the test that called it.
    void openAndWaitForFocus(bool selectAll = false) {
        entry.startTimecodeEdit(selectAll);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    }
    // Replaces the field's text as the operator does; an empty text deletes it.
    void type(const QString& text) {
        field->selectAll();
        // keyClicks sends nothing for an empty text, so the selection has to be deleted by its own
        // key; otherwise the old text would stay and be submitted.
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    bool debugLogged(const QString& line) const { return debugLines.contains(line); }

    test::TransportWorld world;
    bool relative = true;
    QStringList debugLines;
    // The first callback reads relative whenever it is called, so a test can switch the mode after
    // the controller is built. The last one collects the debug-log lines that debugLogged
    // searches.
    TimecodeEntryController entry{world.context(),
                                  {[this] { return relative; }, [] {}},
                                  [this](const QString& message, const char*, int) { debugLines.append(message); }};
    // Declared after world and entry so that it is destroyed before them. Its layout makes it the
    // parent of the field, the other text field and the button, and the field refers to both the
    // state and the controller.
    QWidget window;
    TimecodeEntryField* field = new TimecodeEntryField(world.state, entry);
    QLineEdit* otherTextField = new QLineEdit;
    QPushButton* button = new QPushButton(QStringLiteral("Elsewhere"));
};

TEST_F(TimecodeEntry, TypingAPositionSeeksClosesAndChecksTheLanding) {
    cue(clipRow(transportClip()));
    EXPECT_TRUE(field->isHidden());
    log::Recorder recorder;
    openAndWaitForFocus();
    EXPECT_TRUE(world.state.isEditingTimecode());
    EXPECT_EQ(field->text(), QStringLiteral("00:00:00:00"));
    EXPECT_TRUE(entry.hasTimecodeFocusMonitor());
    test::saveScreenshotIfAsked(window, QStringLiteral("timecode-entry-open"));

    type(QStringLiteral("100"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(world.state.isEditingTimecode());
    EXPECT_TRUE(field->isHidden());
    EXPECT_FALSE(entry.hasTimecodeFocusMonitor());
    // Submitting keeps the text as typed, not its expanded form; the landing check below logs it
    // as the expected timecode.
    EXPECT_EQ(world.state.editingTimecodeText(), QStringLiteral("100"));
    EXPECT_TRUE(world.waitForEngineFrame(25));

    EXPECT_TRUE(recorder.contains("[TIMECODE-EDIT-START] 🎯 === Starting Timecode Edit ==="));
    EXPECT_TRUE(recorder.contains("[TIMECODE-EDIT-START] Starting timecode text: 00:00:00:00"));
    EXPECT_TRUE(recorder.contains("[TIMECODE-SUBMIT] '100' -> '00:00:01:00'"));
    EXPECT_TRUE(recorder.contains(
        "[TIMECODE-TO-TIME] '00:00:01:00' DF=N REL (Playback mode) -> abs=25 linear=25 -> 1.000000 s (fps=25.000)"));
    EXPECT_TRUE(recorder.contains("[TIMECODE-SUBMIT] ✅ Parsed timecode to target time: 1.0000 seconds"));
    EXPECT_TRUE(recorder.contains("[TIMECODE-SUBMIT] Calling videoPlayer.seekToTime(1.0000)..."));
    EXPECT_TRUE(recorder.contains("[TIMECODE-SUBMIT] ✅ SUCCESS: Seek initiated to time: 1.0000 seconds"));
    EXPECT_TRUE(debugLogged(QStringLiteral("[TIMECODE-TO-TIME] 00:00:01:00 [REL (Playback mode)] -> linear 25 -> 1s")));
    EXPECT_TRUE(debugLogged(QStringLiteral("[TIMECODE-SUBMIT] SUCCESS: Seek initiated to time: 1s")));
    // The seek has already landed, but the check waits for the world's time, which has not moved
    // yet.
    EXPECT_TRUE(recorder.linesTagged("[TIMECODE-VERIFY]").empty());

    // The test sets the scrub frame itself, so the check compares 25 with 25 and reports a drift
    // of 0 frames.
    world.state.setScrubFrame(25);
    world.advance(milliseconds(500));
    EXPECT_TRUE(recorder.contains("[TIMECODE-VERIFY] Expected time: 1.0000 s -> Actual time: 1.0000 s"));
    EXPECT_TRUE(recorder.contains("[TIMECODE-VERIFY] Expected timecode: 100 -> Actual timecode: 00:00:01:00"));
    EXPECT_TRUE(recorder.contains("[TIMECODE-VERIFY] Expected Frame: 25, Actual Frame: 25 + offset = 25"));
    EXPECT_TRUE(recorder.contains("[TIMECODE-VERIFY] Drift: 0 frames (0.000s @ 25.00 fps)"));
    EXPECT_TRUE(debugLogged(QStringLiteral("[TIMECODE-VERIFY] Drift: 0 frames (0.000s)")));
    EXPECT_FALSE(recorder.contains("DRIFT DETECTED"));
}

TEST_F(TimecodeEntry, AnEmbeddedStartTimecodeIsReadAsTheFilesTimecodeOrBelowItAsRelative) {
    cue(clipRow(transportClip()));
    // The row's file information after the cue, as a file with an embedded 01:00:00:00 gives it.
    PlaylistItem row = world.playlist.items()[0];
    // One hour at 25 fps is 3600 × 25 = 90,000 frames.
    row.fileInfo.startFrame = 90'000;
    world.playlist.updateItem(row);
    relative = false;
    // 01000110 reads as 01:00:01:10, frame 90,035, and lands on 90,035 − 90,000 = 35. 110 reads as
    // 00:00:01:10, which lies below the start timecode, so it counts from the clip's beginning: 25
    // + 10 = 35. 99999999 is beyond the end and lands on 49, the last of the 50 frames, and an
    // empty text goes to 0.
    const std::pair<const char*, std::int64_t> cases[] = {{"01000110", 35}, {"99999999", 49}, {"110", 35}, {"", 0}};
    for (const auto& [typed, frame] : cases) {
        SCOPED_TRACE(typed);
        openAndWaitForFocus();
        type(QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(world.waitForEngineFrame(frame));
        EXPECT_FALSE(world.state.isEditingTimecode());
    }
}

TEST_F(TimecodeEntry, ADoubleClickOpensTheEntryWithAllOfItsTextSelected) {
    cue(clipRow(transportClip()));
    openAndWaitForFocus(true);
    // The selection may follow the focus a little later, so it is waited for rather than read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->selectedText() == field->text(); }, 1000));
    QTest::keyClick(field, Qt::Key_Escape);
    openAndWaitForFocus(false);
    // Leaves time for a late selection to appear; without the wait an unwanted one could be
    // missed.
    QTest::qWait(50);
    EXPECT_TRUE(field->selectedText().isEmpty());
}

TEST_F(TimecodeEntry, EscapeFocusLossAndAnOutsideClickCloseWithoutASeek) {
    cue(clipRow(transportClip()));
    // Opens the entry and types a position before each way of closing, so that a seek to it would
    // show. The text must return to the cued position, the monitor must be gone and the engine
    // must still be on frame 0 after a further 100 ms.
    const auto closesWithoutSeeking = [&](const char* how, const std::function<void()>& close) {
        SCOPED_TRACE(how);
        openAndWaitForFocus();
        type(QStringLiteral("140"));
        close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !world.state.isEditingTimecode(); }, 1000));
        EXPECT_EQ(world.state.editingTimecodeText(), QStringLiteral("00:00:00:00"));
        EXPECT_FALSE(entry.hasTimecodeFocusMonitor());
        QTest::qWait(100);
        EXPECT_EQ(world.engineFrame(), 0);
    };
    closesWithoutSeeking("Escape", [&] { QTest::keyClick(field, Qt::Key_Escape); });
    closesWithoutSeeking("a click on a button", [&] { test::clickThroughWindow(button); });
    closesWithoutSeeking("the focus moving on", [&] { otherTextField->setFocus(Qt::TabFocusReason); });

    // A click inside the field or the monitor's click on another text field keeps it open.
    button->setFocusPolicy(Qt::NoFocus);
    // With the button's focus policy off, a click on it cannot take the focus from the field. The
    // close at the end of this test therefore has to come from the click monitor and not from a
    // loss of focus.
    openAndWaitForFocus();
    test::clickThroughWindow(field);
    QTest::qWait(50);
    EXPECT_TRUE(world.state.isEditingTimecode());
    // Without a focus policy the click leaves the focus where it is, so only the monitor's
    // judgement of the clicked widget is tested.
    otherTextField->setFocusPolicy(Qt::NoFocus);
    test::clickThroughWindow(otherTextField);
    QTest::qWait(50);
    EXPECT_TRUE(world.state.isEditingTimecode());
    test::clickThroughWindow(button);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.state.isEditingTimecode(); }, 1000));
}

TEST_F(TimecodeEntry, WithoutAClipTheEntryNeitherOpensNorSubmits) {
    log::Recorder recorder;
    entry.startTimecodeEdit();
    EXPECT_FALSE(world.state.isEditingTimecode());
    // The controller has just refused to open, so the editing state is set by hand to reach the
    // submit. Without a clip the submit returns without a log line and leaves that state as it is.
    world.state.setIsEditingTimecode(true);
    world.state.setEditingTimecodeText(QStringLiteral("100"));
    entry.handleTimecodeSubmit();
    EXPECT_TRUE(world.state.isEditingTimecode());
    EXPECT_TRUE(recorder.linesTagged("[TIMECODE-SUBMIT]").empty());
    EXPECT_EQ(entry.timecodeToTime(QStringLiteral("00:00:01:00")), std::nullopt);
    EXPECT_TRUE(recorder.contains("[TIMECODE-TO-TIME] ❌ ERROR: No current item"));
    EXPECT_TRUE(debugLogged(QStringLiteral("[TIMECODE-TO-TIME] ERROR: No current item")));
    entry.cancelTimecodeEntry();
}

TEST_F(TimecodeEntry, TextThatIsNotATimecodeIsRefusedWithItsLogLine) {
    cue(clipRow(transportClip()));
    log::Recorder recorder;
    // Two groups do not make a timecode, so the conversion gives no time. It is called directly,
    // with the entry closed.
    EXPECT_EQ(entry.timecodeToTime(QStringLiteral("12:34")), std::nullopt);
    EXPECT_TRUE(recorder.contains("[TIMECODE-TO-TIME] ❌ ERROR: Invalid format '12:34'"));
}

}  // namespace
}  // namespace orvelo
