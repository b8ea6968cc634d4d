// The transition row over a real engine: each edit reaches the row without an undo step and
// marks the project modified; a fade change re-seeks a parked clip and never a playing one;
// the menu shows the controls each type takes, the colour dialog sets the dip colour, the
// fields commit on Return, the fade editor opens and closes, and follow-source output on a
// device or a folder row turns the controls off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "AudioColumnWorld.h"
#include "Screenshots.h"
#include "log/Log.h"
#include "mainwindow/column/ColourWell.h"
#include "mainwindow/column/DraftField.h"
#include "mainwindow/column/SymbolButton.h"
#include "mainwindow/column/TransitionRow.h"

namespace orvelo {
namespace {

// Drives the transition edits directly, without a widget, on one cued clip. The looping row and
// the fixed output mode matter: the view tests below show the type menu turned off for a row
// without a follow-on mode and for follow-source output on a device.
class TransitionEdits : public testing::Test {
protected:
    void SetUp() override {
        world.settings.outputMode.set(AJAOutputMode::fixed);
        PlaylistItem row = test::clipRow(test::transportClip());
        row.isLooping = true;
        ASSERT_TRUE(world.cue(row));
    }

    // Copies the row at each call, so an expectation sees the latest edit, while a copy kept in a
    // local does not follow later ones. It dereferences the current item, so a row has to be
    // current.
    PlaylistItem current() const { return *world.playlist.currentItem(); }
    // A running total since the recorder began. Tests compare it with a count taken earlier rather
    // than with a fixed number.
    std::size_t seeksLogged() const { return recorder.linesTagged("[FRAME-SEEK]").size(); }

    // Declared before the world, so it is constructed first and destroyed last and is there for
    // the world's whole life.
    log::Recorder recorder;
    test::AudioColumnWorld world;
};

TEST_F(TransitionEdits, EditsReachTheRowWithoutUndoAndMarkTheProject) {
    world.transitions.setTransitionType(TransitionType::dipToColor);
    world.transitions.setTransitionColour(Qt::white);
    world.transitions.setTransitionDirection(TransitionDirection::up);
    // A comma counts as the decimal separator, and the returned text is what the field should then
    // show, always with a point here: "2,5" is stored as 2.5 and comes back as "2.5".
    EXPECT_EQ(world.transitions.commitTransitionSeconds(QStringLiteral("2,5")), QStringLiteral("2.5"));
    EXPECT_EQ(current().transitionType, TransitionType::dipToColor);
    // The colour is stored as six hex digits without a leading "#".
    EXPECT_EQ(current().transitionColorHex, QStringLiteral("FFFFFF"));
    EXPECT_EQ(current().transitionDirection, TransitionDirection::up);
    EXPECT_EQ(current().transitionSeconds, 2.5);
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    EXPECT_EQ(world.undo.count(), 0);
}

TEST_F(TransitionEdits, AFadeChangeReseeksAParkedClipOnly) {
    const std::size_t before = seeksLogged();
    world.transitions.setTransitionType(TransitionType::crossfade);
    world.transitions.commitTransitionSeconds(QStringLiteral("3"));
    EXPECT_EQ(seeksLogged(), before) << "transition edits never seek";

    EXPECT_EQ(world.transitions.commitFTBDraft(true, QStringLiteral("1.5")), QStringLiteral("1.5"));
    EXPECT_EQ(current().ftbInSeconds, 1.5);
    // The seek may be logged after the commit has returned, so the test waits for the count to
    // grow instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seeksLogged() > before; }, 3000));
    EXPECT_TRUE(world.waitForEngineFrame(0)) << "the parked frame is shown again";

    ASSERT_TRUE(world.player->play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.engineRolling(); }, 3000));
    world.player->updatePlaybackState();
    // A new baseline, taken only when the engine rolls and the player has updated its state, so
    // that the seeks of the parked half are not counted against the playing one.
    const std::size_t playing = seeksLogged();
    world.transitions.commitFTBDraft(false, QStringLiteral("0.5"));
    EXPECT_EQ(current().ftbOutSeconds, 0.5);
    // Nothing signals a seek that does not come, so a late one gets 100 ms to show up in the log
    // before the counts are compared.
    QTest::qWait(100);
    EXPECT_EQ(seeksLogged(), playing);
    world.player->pause();
}

TEST_F(TransitionEdits, FieldsClampAndRejectAsTheyShould) {
    // Both values stop at 30 but differ at the bottom: a length goes no lower than 0.1, a fade may
    // be 0. So "-3" and an empty text give 0.1 and 0, and "45" gives 30 for both. Text that is no
    // number leaves the stored value as it was.
    const struct {
        const char* typed;
        double length;
        const char* lengthShown;
        double fade;
        const char* fadeShown;
    } table[] = {
        {"0", 0.1, "0.1", 0, "0"},       {"45", 30, "30", 30, "30"}, {"", 0.1, "0.1", 0, "0"},
        {"-3", 0.1, "0.1", 0, "0"},      {"31", 30, "30", 30, "30"}, {"letters", 30, "30", 30, "30"},
        {"1.5", 1.5, "1.5", 1.5, "1.5"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        // Stores 30 in both first, so that the expected 30 means "kept" whatever case ran before;
        // text read as zero would give 0.1 and 0 instead.
        if (QString(c.typed) == "letters") {
            world.transitions.commitTransitionSeconds(QStringLiteral("30"));
            world.transitions.commitFTBDraft(true, QStringLiteral("30"));
        }
        EXPECT_EQ(world.transitions.commitTransitionSeconds(typed), QString::fromUtf8(c.lengthShown));
        EXPECT_EQ(current().transitionSeconds, c.length);
        EXPECT_EQ(world.transitions.commitFTBDraft(true, typed), QString::fromUtf8(c.fadeShown));
        EXPECT_EQ(current().ftbInSeconds, c.fade);
    }
}

// Puts the real row widget over the same world. As a member of the derived class the view is
// constructed before SetUp cues the clip, so it has to pick the row up from the playlist's
// changes, and it is destroyed before the world whose parts it was given.
class TransitionView : public TransitionEdits {
protected:
    void SetUp() override {
        TransitionEdits::SetUp();
        view.resize(480, 40);
        view.show();
        view.activateWindow();
        // Focus and typed keys need an active window; the tests that type into a field or leave it
        // depend on this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so the signal is sent by hand. The index is right only while the menu lists the types in the
    // order of allTransitionTypes().
    void choose(TransitionType type) {
        const int index = int(allTransitionTypes().indexOf(type));
        view.typePicker().setCurrentIndex(index);
        emit view.typePicker().activated(index);
    }

    // Clears the field first so the text replaces the old value instead of being added to it, then
    // commits with Return.
    static void type(DraftField& field, const QString& text) {
        field.setFocus();
        field.clear();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    TransitionRow view{world.transitions, world.playlist, world.settings, world.state};
};

TEST_F(TransitionView, EachTypeShowsTheControlsItTakes) {
    EXPECT_TRUE(view.typePicker().isEnabled());
    EXPECT_EQ(view.typePicker().toolTip(), QStringLiteral("How this clip blends into its own start at each loop."));
    // isVisible() is true only if the window is shown too, which SetUp has done. The case for no
    // transition expects all three controls hidden.
    const struct {
        TransitionType type;
        bool direction, colour, length;
    } table[] = {
        {TransitionType::slide, true, false, true},      {TransitionType::wipe, true, false, true},
        {TransitionType::dipToColor, false, true, true}, {TransitionType::crossfade, false, false, true},
        {TransitionType::none, false, false, false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(transitionTypeLabel(c.type).toStdString());
        choose(c.type);
        EXPECT_EQ(current().transitionType, c.type);
        EXPECT_EQ(view.directionPicker().isVisible(), c.direction);
        EXPECT_EQ(view.colourWell().isVisible(), c.colour);
        EXPECT_EQ(view.lengthField().isVisible(), c.length);
    }
    EXPECT_EQ(view.typePicker().focusPolicy(), Qt::NoFocus);
}

TEST_F(TransitionView, DirectionColourAndLengthReachTheRow) {
    choose(TransitionType::wipe);
    // The direction segments are shown for slide and wipe only, hence the wipe chosen first.
    QTest::mouseClick(&view.directionSegment(TransitionDirection::down), Qt::LeftButton);
    EXPECT_EQ(current().transitionDirection, TransitionDirection::down);
    EXPECT_TRUE(view.directionSegment(TransitionDirection::down).isChecked());

    type(view.lengthField(), QStringLiteral("2,5"));
    EXPECT_EQ(current().transitionSeconds, 2.5);
    EXPECT_EQ(view.lengthField().text(), QStringLiteral("2.5"));
    // Leaving without Return keeps the stored length.
    view.lengthField().setFocus();
    // Typed without Return, so the "9" is only a draft: losing the focus drops it and the field
    // shows 2.5 again.
    QTest::keyClicks(&view.lengthField(), QStringLiteral("9"));
    view.lengthField().clearFocus();
    EXPECT_EQ(current().transitionSeconds, 2.5);
    EXPECT_EQ(view.lengthField().text(), QStringLiteral("2.5"));

    choose(TransitionType::dipToColor);
    QTest::mouseClick(&view.colourWell(), Qt::LeftButton);
    // The click returns while the dialog is still open, which is what lets the test reach it, pick
    // a colour and accept.
    QColorDialog* dialog = view.colourWell().openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The stored colour has six digits and so no place for an alpha value.
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    dialog->setCurrentColor(Qt::white);
    dialog->accept();
    EXPECT_EQ(current().transitionColorHex, QStringLiteral("FFFFFF"));
    EXPECT_EQ(view.colourWell().colour(), QColor(Qt::white));
}

TEST_F(TransitionView, TheFadeEditorOpensCommitsAndCloses) {
    QTest::mouseClick(&view.ftbButton(), Qt::LeftButton);
    ASSERT_TRUE(view.showingFadeEditor());
    EXPECT_EQ(view.fadeField(true).text(), QStringLiteral("0"));
    view.fadeField(true).setText(QStringLiteral("1.5"));
    // The text was set without Return, so it is the OK button that commits it, and it closes the
    // editor as well. The fade out was not touched and stays 0.
    QTest::mouseClick(&view.okButton(), Qt::LeftButton);
    EXPECT_FALSE(view.showingFadeEditor());
    EXPECT_EQ(current().ftbInSeconds, 1.5);
    EXPECT_EQ(current().ftbOutSeconds, 0);
    EXPECT_TRUE(view.ftbButton().font().underline());
    EXPECT_EQ(view.ftbButton().toolTip(),
              QStringLiteral("Fade from/to black is set (underlined). Click to edit — independent of the transition."));
    test::saveScreenshot(view, QStringLiteral("column-transition-menu"));

    QTest::mouseClick(&view.ftbButton(), Qt::LeftButton);
    // Here Return commits, with the same limit as the edits themselves: 31 is stored as 30.
    type(view.fadeField(false), QStringLiteral("31"));
    EXPECT_EQ(current().ftbOutSeconds, 30);
    test::saveScreenshot(view, QStringLiteral("column-fade-editor"));
}

TEST_F(TransitionView, FollowSourceOnADeviceTurnsTransitionsAndFadesOff) {
    world.state.setShowingFTB(true);
    world.settings.selectedOutputStableID.set(QStringLiteral("aja:0"));
    world.settings.outputMode.set(AJAOutputMode::followSource);
    EXPECT_FALSE(view.showingFadeEditor()) << "the menu replaces the fade editor";
    EXPECT_FALSE(view.typePicker().isEnabled());
    EXPECT_FALSE(view.ftbButton().isEnabled());
    EXPECT_TRUE(view.typePicker().toolTip().startsWith(QStringLiteral("Follow Source is frame-accurate playback")));

    // Follow source stays set; only the output changes from a device to a display. The editor
    // returns without setShowingFTB being called again, so the request to show it outlived the
    // time it was hidden.
    world.settings.selectedOutputStableID.set(QStringLiteral("display:2"));
    EXPECT_TRUE(view.showingFadeEditor()) << "the editor comes back once transitions are allowed";
    world.state.setShowingFTB(false);
    EXPECT_TRUE(view.typePicker().isEnabled());
    EXPECT_TRUE(view.ftbButton().isEnabled());
}

TEST_F(TransitionView, ARowWithoutAFollowOnModeOffersOnlyFades) {
    PlaylistItem row = current();
    // Takes away the row's only follow-on mode. Fades do not depend on one, so their button stays
    // enabled.
    row.isLooping = false;
    world.playlist.updateItem(row);
    EXPECT_FALSE(view.typePicker().isEnabled());
    EXPECT_EQ(view.typePicker().toolTip(),
              QStringLiteral("Turn on Loop, Auto-Next or Jump-to-First to use a transition."));
    EXPECT_FALSE(view.lengthField().isVisible());
    EXPECT_TRUE(view.ftbButton().isEnabled());
}

TEST_F(TransitionView, AFolderRowDimsTheRowAndKeepsTheEditorOpen) {
    QTest::mouseClick(&view.ftbButton(), Qt::LeftButton);
    world.setRows({PlaylistItem::folderNamed(QStringLiteral("F"))});
    world.playlist.setCurrentIndex(0);
    EXPECT_TRUE(view.showingFadeEditor());
    EXPECT_FALSE(view.fadeField(true).isEnabled());
    EXPECT_FALSE(view.fadeField(false).isEnabled());
    EXPECT_DOUBLE_EQ(view.rowOpacity(), 0.4);
    // OK still closes the editor although both fields are disabled, and closing it over a folder
    // must not mark the project modified.
    QTest::mouseClick(&view.okButton(), Qt::LeftButton);
    EXPECT_FALSE(view.showingFadeEditor());
    EXPECT_FALSE(world.project->hasUnsavedChanges());
}

}  // namespace
}  // namespace orvelo
