// The I, O, X and B buttons on a real clip: each edit an undo step with its name, the row's
// looks, the mirror that takes I/O/X, the loop range the engine plays inside, and cue in
// black shown or released on the output only while the paused clip stands on its IN.

#include <gtest/gtest.h>

#include <QTest>
#include <QUndoStack>

#include "../../remote/Screenshots.h"
#include "OutputPicture.h"
#include "TransportWorld.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/TrimButton.h"
#include "mainwindow/transport/TrimButtonRow.h"
#include "mainwindow/transport/TrimController.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::transportClip;

// Edits a real clip's trims through the button row or straight through the controller, then reads
// the outcome from the playlist row, the undo stack, the project's unsaved flag and the engine. A
// test cues a row, parks the playhead and then edits, because the edits work from the position
// they find. The button row's callbacks lead to the same controller that the tests call directly.
// The members are built in the order declared, so the world and the undo stack exist before the
// controller and the buttons.
class Trims : public testing::Test {
protected:
    // The playlist gets the undo stack before a test edits anything, so undo.count() can stand for
    // the number of edits recorded. The buttons count as shown for Qt but never appear on the
    // screen.
    Trims() {
        world.playlist.setUndoStack(&undo);
        buttons.setAttribute(Qt::WA_DontShowOnScreen);
        buttons.show();
    }

    void cue(PlaylistItem row) {
        world.cueOnlyRow(row);
        // Cleared after cueing, so that an unsaved flag seen later comes from the edit under test.
        world.project->setHasUnsavedChanges(false);
        buttons.showRow(world.playlist.currentItem());
    }
    // Brings the engine and the scrub frame to the same position, waiting for the engine first. A
    // failed ASSERT leaves only this helper; the test that called it goes on.
    void parkOn(std::int64_t frame) {
        ASSERT_TRUE(world.player->seekToFrame(frame));
        world.settle();
        ASSERT_TRUE(world.waitForEngineFrame(frame));
        world.state.setScrubFrame(double(frame));
    }
    PlaylistItem row() const { return world.playlist.items()[0]; }
    void click(TrimButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        // Shows the row again after the click, so that checks on the buttons see the edited row.
        buttons.showRow(world.playlist.currentItem());
    }
    // The stack's index points at the next command to redo, so the last one applied sits one below
    // it. With nothing applied, Qt returns an empty text.
    QString lastUndoName() const { return undo.text(undo.index() - 1); }

    test::TransportWorld world;
    QUndoStack undo;
    TrimController trims{world.context(), *world.preloader, *world.playPause};
    TrimButtonRow buttons{{[this] { trims.setInAtPlayhead(); }, [this] { trims.setOutAtPlayhead(); },
                           [this] { trims.clearTrim(); }, [this] { trims.toggleStartInBlack(); }}};
};

TEST_F(Trims, IOAndXAreNamedUndoStepsThatMarkTheProject) {
    cue(clipRow(transportClip()));
    EXPECT_FALSE(buttons.clearButton()->isEnabled());
    parkOn(30);
    click(buttons.inButton());
    EXPECT_EQ(row().inFrame, 30);
    EXPECT_EQ(lastUndoName(), QStringLiteral("Set IN Point"));
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    EXPECT_TRUE(buttons.clearButton()->isEnabled());

    // OUT behind IN goes to IN + 1; the edit neither seeks nor plays.
    world.state.setScrubFrame(20);
    click(buttons.outButton());
    // The playhead at 20 would put OUT at 21, but IN is 30, so OUT becomes 31 and one frame
    // remains to play.
    EXPECT_EQ(row().outFrame, 31);
    EXPECT_EQ(lastUndoName(), QStringLiteral("Set OUT Point"));
    EXPECT_EQ(world.engineFrame(), 30);
    EXPECT_FALSE(world.engineRolling());

    click(buttons.clearButton());
    EXPECT_EQ(row().inFrame, std::nullopt);
    EXPECT_EQ(row().outFrame, std::nullopt);
    EXPECT_EQ(lastUndoName(), QStringLiteral("Clear IN/OUT"));
    // Three clicks, three steps: X clears both trims in a single step, which is why the first undo
    // below brings both back together.
    EXPECT_EQ(undo.count(), 3);

    // X on a row without trims records nothing.
    trims.clearTrim();
    EXPECT_EQ(undo.count(), 3);

    undo.undo();
    EXPECT_EQ(row().inFrame, 30);
    EXPECT_EQ(row().outFrame, 31);
    // Takes back the OUT edit, one step further down the stack.
    undo.undo();
    EXPECT_EQ(row().outFrame, std::nullopt);
}

TEST_F(Trims, APlayingLoopStaysInsideTheNewSection) {
    PlaylistItem looping = clipRow(transportClip());
    looping.isLooping = true;
    cue(looping);
    parkOn(10);
    trims.setInAtPlayhead();
    world.state.setScrubFrame(20);
    // With the playhead at 20 OUT becomes 21, so the loop runs over frames 10 to 20, the bounds
    // checked below.
    trims.setOutAtPlayhead();
    ASSERT_TRUE(world.player->play());
    world.settle();
    // Longer than the section and than what is left of the clip after it.
    std::int64_t highest = 0;
    (void)QTest::qWaitFor(
        [&] {
            // The condition never becomes true, so the wait runs its full time and serves to
            // sample the engine's frame again and again while events are handled.
            highest = std::max(highest, world.engineFrame());
            return false;
        },
        1600);
    EXPECT_TRUE(world.engineRolling());
    EXPECT_LE(highest, 20);
    EXPECT_GE(world.engineFrame(), 10);
}

TEST_F(Trims, AFiringPrimaryHandsIOAndXToTheMirror) {
    cue(clipRow(transportClip()));
    world.becomeMirroringPrimary(test::TransportWorld::Firing::on);
    parkOn(12);
    trims.setInAtPlayhead();
    trims.setOutAtPlayhead();
    trims.clearTrim();
    // The commands must leave in the order pressed. The checks after this one show that the
    // primary's own row and undo stack stay as they were.
    EXPECT_EQ(world.relayedCommands(), (std::vector<OSCCommand>{OSCCommand::plain(OSCCommand::Case::markIn),
                                                                OSCCommand::plain(OSCCommand::Case::markOut),
                                                                OSCCommand::plain(OSCCommand::Case::clearTrim)}));
    EXPECT_EQ(row().inFrame, std::nullopt);
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(Trims, WithoutAClipNothingChanges) {
    // Rows are set but none is cued, so the edits have no current clip to work on.
    world.setRows({clipRow(transportClip())});
    trims.setInAtPlayhead();
    trims.setOutAtPlayhead();
    trims.toggleStartInBlack();
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(world.project->hasUnsavedChanges());
    buttons.showRow(std::nullopt);
    EXPECT_TRUE(buttons.inButton()->isEnabled());
    EXPECT_FALSE(buttons.cueBlackButton()->isEnabled());
}

TEST_F(Trims, CueInBlackAtInShowsBlackAndTurningItOffShowsTheInFrame) {
    PlaylistItem trimmed = clipRow(transportClip());
    trimmed.inFrame = 15;
    cue(trimmed);
    ASSERT_FALSE(test::outputIsBlack(*world.player));
    // Puts the playhead on the row's IN, the position at which the toggle acts on the picture.
    world.state.setScrubFrame(15);

    click(buttons.cueBlackButton());
    EXPECT_TRUE(row().startInBlack);
    EXPECT_EQ(buttons.cueBlackButton()->look(), TrimButton::Look::cueBlackOn);
    buttons.resize(160, 26);
    test::saveScreenshotIfAsked(buttons, QStringLiteral("trim-buttons-cue-black-on"));
    EXPECT_EQ(lastUndoName(), QStringLiteral("Toggle Cue in Black"));
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    // Polled for up to 5 s, because the output may change only some time after the click has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::outputIsBlack(*world.player); }, 5000));

    click(buttons.cueBlackButton());
    EXPECT_FALSE(row().startInBlack);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::outputIsBlack(*world.player); }, 5000));
    EXPECT_EQ(world.engineFrame(), 15);
}

TEST_F(Trims, CueInBlackAwayFromInOrWhilePlayingLeavesThePictureAlone) {
    cue(clipRow(transportClip()));
    parkOn(25);
    trims.toggleStartInBlack();
    EXPECT_TRUE(row().startInBlack);
    // Nothing is expected to change, so there is no condition to wait for; the pause gives an
    // unwanted black picture time to show up.
    QTest::qWait(200);
    EXPECT_FALSE(test::outputIsBlack(*world.player));
    EXPECT_EQ(world.engineFrame(), 25);

    // Turns the flag off again, so that the toggle further down switches it on, this time with the
    // engine rolling from frame 0.
    trims.toggleStartInBlack();
    parkOn(0);
    ASSERT_TRUE(world.player->play());
    world.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.engineRolling(); }, 5000));
    trims.toggleStartInBlack();
    EXPECT_TRUE(row().startInBlack);
    QTest::qWait(200);
    EXPECT_TRUE(world.engineRolling());
    EXPECT_FALSE(test::outputIsBlack(*world.player));
}

}  // namespace
}  // namespace orvelo
