// The per-clip volume over a real engine: gain and mute reach the row, the project and the
// engine's sound; mute is undoable and gain is not; the row's controls and its gain field
// with its draft; everything still without an editable row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>

#include <limits>

#include "../transport/TransportLevels.h"
#include "AudioColumnWorld.h"
#include "Screenshots.h"
#include "mainwindow/column/ClipVolumeRow.h"
#include "mainwindow/column/DraftField.h"
#include "mainwindow/column/SymbolButton.h"
#include "ui/Tone.h"

namespace orvelo {
namespace {

using test::kAudibleLevel;
using test::kMutedCeiling;
using test::playedPeakLevel;

// Each case begins with one clip row, cued and current, at gain 0 and not muted.
class ClipVolume : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.cue(test::clipRow(test::transportClip()))); }

    // Returns a copy, so each call reads the row afresh. There must be a current row, as the
    // pointer is dereferenced unchecked.
    PlaylistItem current() const { return *world.playlist.currentItem(); }

    // The sound's peak played from the clip's start, with the gain the engine holds now.
    float playedPeak() {
        // Rewinding first makes each measurement cover the same stretch of sound. The wait is
        // checked with EXPECT because gtest's ASSERT macros can't be used in a function that
        // returns a value.
        world.player->seekToFrame(0);
        EXPECT_TRUE(world.waitForEngineFrame(0));
        return playedPeakLevel(*world.player);
    }

    test::AudioColumnWorld world;
};

// A gain of −60 dB scales the sound by 10^(−60 / 20) = 0.001, which puts it under the ceiling for
// silence without any mute.
TEST_F(ClipVolume, GainReachesTheRowTheProjectAndTheEngineWithoutAnUndoStep) {
    world.volume.applyClipGain(-60);
    EXPECT_EQ(current().gainDB, -60);
    EXPECT_TRUE(world.project->hasUnsavedChanges());
    EXPECT_EQ(world.undo.count(), 0);
    EXPECT_LT(playedPeak(), kMutedCeiling);

    world.volume.applyClipGain(0);
    EXPECT_GT(playedPeak(), kAudibleLevel);
}

// Mute and gain are separate fields of the row: muting silences the engine but leaves −12 in
// place, so unmuting has a gain to return to.
TEST_F(ClipVolume, MuteIsUndoableSilencesTheClipAndKeepsTheDialledGain) {
    world.volume.applyClipGain(-12);
    world.volume.applyClipMute(true);
    EXPECT_TRUE(current().clipMuted);
    EXPECT_EQ(current().gainDB, -12);
    EXPECT_EQ(world.undo.undoText(), QStringLiteral("Mute Clip"));
    EXPECT_LT(playedPeak(), kMutedCeiling);

    // A gain change of a muted clip is stored and the clip stays silent.
    world.volume.applyClipGain(0);
    EXPECT_EQ(current().gainDB, 0);
    EXPECT_LT(playedPeak(), kMutedCeiling);

    world.volume.applyClipMute(false);
    EXPECT_EQ(world.undo.undoText(), QStringLiteral("Unmute Clip"));
    // Audible at the gain of 0 stored while the clip was muted, not at the earlier −12.
    EXPECT_GT(playedPeak(), kAudibleLevel);
    // Takes back the unmute, so the clip is muted again and the next step to undo is the first
    // mute.
    world.undo.undo();
    EXPECT_TRUE(current().clipMuted);
    EXPECT_EQ(world.undo.undoText(), QStringLiteral("Mute Clip"));
}

// Gain 0 and unmuted are what the row already holds, so applying them must not mark the project as
// changed. Infinities are dropped here, not clamped, unlike a typed "inf", which the draft parser
// turns into 20.
TEST_F(ClipVolume, RepeatsAndGainsThatAreNotNumbersChangeNothing) {
    world.volume.applyClipGain(0);
    world.volume.applyClipMute(false);
    EXPECT_FALSE(world.project->hasUnsavedChanges());
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        world.volume.applyClipGain(bad);
        EXPECT_EQ(current().gainDB, 0);
    }
    EXPECT_FALSE(world.project->hasUnsavedChanges());
}

// Both calls must leave a folder row as it was. With no current row the values equal a
// default-constructed set, and a committed draft changes nothing and returns "0" as the text to
// show.
TEST_F(ClipVolume, FolderRowsAndNoRowTakeNoVolume) {
    world.setRows({PlaylistItem::folderNamed(QStringLiteral("F"))});
    world.playlist.setCurrentIndex(0);
    EXPECT_FALSE(world.volume.values().editable);
    world.volume.applyClipGain(-6);
    world.volume.applyClipMute(true);
    EXPECT_EQ(current().gainDB, 0);
    EXPECT_FALSE(current().clipMuted);
    world.playlist.setCurrentIndex(-1);
    EXPECT_EQ(world.volume.values(), ClipVolumeValues{});
    EXPECT_EQ(world.volume.commitClipGainDraft(QStringLiteral("-6")), QStringLiteral("0"));
    EXPECT_FALSE(world.project->hasUnsavedChanges());
}

// Adds the visible row of controls. Its window has to be active, because Qt gives a widget
// keyboard focus only in the active window and the typing cases depend on that.
class ClipVolumeView : public ClipVolume {
protected:
    void SetUp() override {
        ClipVolume::SetUp();
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // Replaces the whole draft and commits it with Return. Empty text types no key at all, so then
    // Return commits an empty field.
    void type(const QString& text) {
        DraftField& field = view.gainField();
        field.setFocus();
        field.clear();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    ClipVolumeRow view{world.volume, world.playlist};
};

TEST_F(ClipVolumeView, TheControlsEditTheCurrentRow) {
    EXPECT_EQ(view.gainField().text(), QStringLiteral("0"));
    EXPECT_FALSE(view.resetButton().isEnabled());
    EXPECT_DOUBLE_EQ(view.resetButton().symbolOpacity(), 0.4);

    // Setting the value from code emits the same valueChanged signal as a drag, so this runs the
    // path from slider to row.
    view.slider().setValue(-12);
    EXPECT_EQ(current().gainDB, -12);
    EXPECT_EQ(view.gainField().text(), QStringLiteral("-12"));
    // The text colour follows the gain: secondary at 0, orange at −12 and, in the next case, red
    // at −60.
    EXPECT_EQ(view.gainField().palette().color(QPalette::Text), toneColor(Tone::orange));
    EXPECT_TRUE(view.resetButton().isEnabled());

    QTest::mouseClick(&view.muteButton(), Qt::LeftButton);
    EXPECT_TRUE(current().clipMuted);
    EXPECT_EQ(view.muteButton().symbol(), QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(view.muteButton().colour(), toneColor(Tone::red));
    EXPECT_EQ(view.muteButton().toolTip(), QStringLiteral("Unmute this clip (returns to the dialed volume)"));
    // The slider keeps showing the dialled gain while the clip is muted; only the button shows the
    // mute.
    EXPECT_EQ(view.slider().value(), -12);
    QTest::mouseClick(&view.muteButton(), Qt::LeftButton);
    EXPECT_FALSE(current().clipMuted);
    EXPECT_EQ(view.muteButton().symbol(), QStringLiteral("speaker.wave.2.fill"));

    QTest::mouseClick(&view.resetButton(), Qt::LeftButton);
    EXPECT_EQ(current().gainDB, 0);
    EXPECT_EQ(view.gainField().text(), QStringLiteral("0"));
    EXPECT_EQ(view.gainField().palette().color(QPalette::Text), toneColor(Tone::secondary));
    EXPECT_EQ(view.slider().focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view.muteButton().focusPolicy(), Qt::NoFocus);
}

// The entries run in order on one row, and "abc" relies on that: it is rejected, so the −60 from
// "-80" stays. The field shows whole decibels while the row keeps the fraction: "-6,5" is stored
// as −6.5 and shown as "-7".
TEST_F(ClipVolumeView, TheGainFieldCommitsOnReturnAndShowsTheStoredGain) {
    const struct {
        const char* typed;
        double stored;
        const char* shown;
    } table[] = {
        {"-6,5", -6.5, "-7"}, {"25", 20, "20"}, {"-80", -60, "-60"}, {"abc", -60, "-60"}, {"", 0, "0"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.typed);
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(current().gainDB, c.stored);
        EXPECT_EQ(view.gainField().text(), QString::fromUtf8(c.shown));
    }
    // The table ends at 0, so the lowest gain is dialled again to see its colour.
    type(QStringLiteral("-80"));
    EXPECT_EQ(view.gainField().palette().color(QPalette::Text), toneColor(Tone::red));
    EXPECT_EQ(view.slider().value(), -60);
}

// The field shows a draft while it is being edited, so a gain from elsewhere reaches the row but
// not the text. Leaving without Return drops the "5" and shows the stored −3.
TEST_F(ClipVolumeView, TypingIsKeptAgainstAGainChangedElsewhereUntilTheFieldIsLeft) {
    DraftField& field = view.gainField();
    field.setFocus();
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("5"));
    world.volume.applyClipGain(-3);  // as the OSC volume command does
    EXPECT_EQ(field.text(), QStringLiteral("5"));
    field.clearFocus();
    EXPECT_EQ(field.text(), QStringLiteral("-3"));
    EXPECT_EQ(current().gainDB, -3);
}

// A folder row and no row at all both switch the controls off; the first checks make sure the view
// was enabled with the clip, so the change is real.
TEST_F(ClipVolumeView, WithoutAnEditableRowTheRowIsDisabledAndDimmed) {
    EXPECT_TRUE(view.isEnabled());
    EXPECT_DOUBLE_EQ(view.rowOpacity(), 1.0);
    world.setRows({PlaylistItem::folderNamed(QStringLiteral("F"))});
    world.playlist.setCurrentIndex(0);
    EXPECT_FALSE(view.isEnabled());
    EXPECT_DOUBLE_EQ(view.rowOpacity(), 0.4);
    world.playlist.setCurrentIndex(-1);
    EXPECT_FALSE(view.isEnabled());
    EXPECT_EQ(view.gainField().text(), QStringLiteral("0"));
    test::saveScreenshot(view, QStringLiteral("column-volume-disabled"));
}

}  // namespace
}  // namespace orvelo
