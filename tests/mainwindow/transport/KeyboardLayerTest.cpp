// The keyboard layer over a real engine on an ffmpeg clip: each key of the routing table
// pressed with a button focused, and what it did to the engine, the row or the selection;
// the keys left to a focused text field or to any text entry of the view; keys of another
// window; and Ctrl+Backspace with nothing selected passing on.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>

#include "KeyWorld.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::KeyWorld;
using test::transportClip;

// Puts the paused playhead on the frame, engine and view alike.
void standAt(KeyWorld& keys, std::int64_t frame) {
    // The engine moves and settles first, then the view is set to match. A failed ASSERT leaves
    // only this helper, and the calling test carries on.
    ASSERT_TRUE(keys.world.player->seekToFrame(frame));
    keys.world.settle();
    keys.world.state.setScrubFrame(double(frame));
    ASSERT_TRUE(keys.world.waitForEngineFrame(frame));
}

QList<PlaylistItem> threeRows() {
    const PlaylistItem row = clipRow(transportClip());
    return {row, clipRow(transportClip()), clipRow(transportClip())};
}

// One row of the routing table: setUp prepares a fresh world, the key is pressed, and check looks
// at what changed.
struct RouteCase {
    const char* name;
    std::function<void(KeyWorld&)> setUp;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(KeyWorld&)> check;
};

class KeyRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P(KeyRoutes, ActWithAButtonFocused) {
    const RouteCase& c = GetParam();
    KeyWorld keys;
    c.setUp(keys);
    keys.focus(*keys.button);
    // Forgets whatever was relayed during set-up and focusing, so a check on relays sees only what
    // the key caused.
    keys.world.relays.clear();
    keys.press(c.key, c.modifiers);
    c.check(keys);
}

// These makers return closures that hold their arguments by value, because the table is built
// apart from the KeyWorld each case later runs on.
const auto onClipAt = [](std::int64_t frame) {
    return [frame](KeyWorld& keys) {
        keys.loadClip();
        standAt(keys, frame);
    };
};

// Compares engine and view separately, since a key that moved only one of them would leave the
// other behind, and also expects the engine to be at rest.
const auto engineStandsAt = [](std::int64_t frame) {
    return [frame](KeyWorld& keys) {
        EXPECT_TRUE(keys.world.waitForEngineFrame(frame)) << "engine at " << keys.world.engineFrame();
        EXPECT_EQ(keys.world.state.scrubFrame(), double(frame));
        EXPECT_FALSE(keys.world.engineRolling());
    };
};

// Compares the whole list, so a hook called twice, or a second hook called as well, fails too.
const auto hookCalled = [](const char* name) {
    return [name](KeyWorld& keys) { EXPECT_EQ(keys.hookCalls, QStringList{QString::fromLatin1(name)}); };
};

const auto onRowsSelecting = [](int selected) {
    return [selected](KeyWorld& keys) {
        keys.loadRows(threeRows());
        keys.world.playlist.selectItem(selected);
    };
};

// The set must match exactly: with row 1 selected, Down has to give {2}, not {1, 2}.
const auto selectionIs = [](std::set<int> expected) {
    return [expected](KeyWorld& keys) { EXPECT_EQ(keys.world.playlist.selectedIndices(), expected); };
};

// The playhead starts strictly between in and out in the cases below, so a jump to either end is a
// real move.
const auto onTrimmedClip = [](std::int64_t in, std::int64_t out, std::int64_t at) {
    return [=](KeyWorld& keys) {
        PlaylistItem row = clipRow(transportClip());
        row.inFrame = in;
        row.outFrame = out;
        keys.loadRows({row});
        standAt(keys, at);
    };
};

// The clip has 50 frames, 0 to 49, at 25 frames a second. Shift+Right therefore goes from 10 to
// 35, and Shift+Left, which would land on -15, stops at 0. The row cases start with row 1 of three
// selected, so Up and Down both have somewhere to go.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyRoutes,
    testing::Values(
        RouteCase{"RightStepsOneFrame", onClipAt(10), Qt::Key_Right, Qt::NoModifier, engineStandsAt(11)},
        RouteCase{"LeftStepsOneFrameBack", onClipAt(10), Qt::Key_Left, Qt::NoModifier, engineStandsAt(9)},
        RouteCase{"ShiftRightStepsOneSecond", onClipAt(10), Qt::Key_Right, Qt::ShiftModifier, engineStandsAt(35)},
        RouteCase{"ShiftLeftStopsAtTheFirstFrame", onClipAt(10), Qt::Key_Left, Qt::ShiftModifier, engineStandsAt(0)},
        RouteCase{"SpacePlays", onClipAt(10), Qt::Key_Space, Qt::NoModifier,
                  [](KeyWorld& keys) { EXPECT_TRUE(keys.world.engineRolling()); }},
        RouteCase{"KAtRestPlays", onClipAt(10), Qt::Key_K, Qt::NoModifier,
                  [](KeyWorld& keys) { EXPECT_TRUE(keys.world.engineRolling()); }},
        RouteCase{"KWhileShuttlingStopsAndPausesWithoutRelay",
                  [](KeyWorld& keys) {
                      // The role is taken before the clip is loaded and the shuttle started; the
                      // check then expects K to relay nothing.
                      keys.world.becomeMirroringPrimary(test::TransportWorld::Firing::on);
                      onClipAt(10)(keys);
                      // The shuttle must already be running when K arrives, because K at rest
                      // starts playback instead.
                      keys.world.shuttle->applyShuttleSpeed(8);
                      keys.world.settle();
                  },
                  Qt::Key_K, Qt::NoModifier,
                  [](KeyWorld& keys) {
                      // K has to undo the whole shuttle: the speed shown returns to 0, the engine
                      // stops and its shuttle rate goes back from 8 to 1.
                      EXPECT_EQ(keys.world.state.jklSpeed(), 0);
                      EXPECT_FALSE(keys.world.engineRolling());
                      EXPECT_EQ(keys.world.player->shuttleRateShadow(), 1);
                      EXPECT_TRUE(keys.world.relays.empty());
                  }},
        RouteCase{"JShuttlesBackwards", onClipAt(30), Qt::Key_J, Qt::NoModifier,
                  [](KeyWorld& keys) {
                      // One press from rest gives -2, the mirror of L's 2. Starting at frame 30
                      // leaves frames behind the playhead to run back through.
                      EXPECT_EQ(keys.world.state.jklSpeed(), -2);
                      EXPECT_TRUE(keys.world.player->isReversing());
                  }},
        RouteCase{"LShuttlesForwards", onClipAt(10), Qt::Key_L, Qt::NoModifier,
                  [](KeyWorld& keys) {
                      EXPECT_EQ(keys.world.state.jklSpeed(), 2);
                      EXPECT_TRUE(keys.world.engineRolling());
                  }},
        RouteCase{"YLoopsTheRow", onClipAt(0), Qt::Key_Y, Qt::NoModifier,
                  [](KeyWorld& keys) {
                      // One key has to reach three places: the row, the engine playing it and the
                      // project's unsaved state.
                      EXPECT_TRUE(keys.world.playlist.currentItem()->isLooping);
                      EXPECT_TRUE(keys.world.player->isLooping());
                      EXPECT_TRUE(keys.world.project->hasUnsavedChanges());
                  }},
        RouteCase{"UTurnsAutoFollowOn", onClipAt(0), Qt::Key_U, Qt::NoModifier,
                  [](KeyWorld& keys) { EXPECT_TRUE(keys.world.playlist.currentItem()->autoplayNext); }},
        RouteCase{"QJumpsToIn", onTrimmedClip(12, 40, 30), Qt::Key_Q, Qt::NoModifier, engineStandsAt(12)},
        RouteCase{"EJumpsToTheFrameBeforeOut", onTrimmedClip(12, 40, 20), Qt::Key_E, Qt::NoModifier,
                  [](KeyWorld& keys) {
                      // Out is exclusive: with out at 40 the last frame inside the trim is 39, and
                      // standing there already counts as the end.
                      engineStandsAt(39)(keys);
                      EXPECT_TRUE(keys.world.state.hasReachedEnd());
                  }},
        RouteCase{"ISetsIn", onClipAt(5), Qt::Key_I, Qt::NoModifier, hookCalled("in")},
        RouteCase{"OSetsOut", onClipAt(5), Qt::Key_O, Qt::NoModifier, hookCalled("out")},
        RouteCase{"XClearsTheTrim", onClipAt(5), Qt::Key_X, Qt::NoModifier, hookCalled("clear")},
        RouteCase{"UpSelectsThePreviousRow", onRowsSelecting(1), Qt::Key_Up, Qt::NoModifier, selectionIs({0})},
        RouteCase{"DownSelectsTheNextRow", onRowsSelecting(1), Qt::Key_Down, Qt::NoModifier, selectionIs({2})},
        RouteCase{"ReturnCuesTheSelectedRow", onRowsSelecting(2), Qt::Key_Return, Qt::NoModifier,
                  [](KeyWorld& keys) { EXPECT_EQ(keys.world.playlist.currentIndex(), 2); }},
        RouteCase{"CtrlASelectsEveryRow", onRowsSelecting(1), Qt::Key_A, Qt::ControlModifier, selectionIs({0, 1, 2})},
        RouteCase{"CtrlBackspaceRemovesTheSelection", onRowsSelecting(1), Qt::Key_Backspace, Qt::ControlModifier,
                  hookCalled("remove")},
        RouteCase{"CtrlDeleteRemovesTheSelection", onRowsSelecting(1), Qt::Key_Delete, Qt::ControlModifier,
                  hookCalled("remove")},
        RouteCase{"ShiftMMutesAllButTheTimecodeChannel",
                  [](KeyWorld& keys) {
                      // The timecode output and its channel are set before the clip loads.
                      keys.world.settings.outputLTC.set(true);
                      keys.world.settings.ltcChannel.set(16);
                      keys.loadClip();
                  },
                  Qt::Key_M, Qt::ShiftModifier,
                  [](KeyWorld& keys) {
                      const VideoPlayer::ChannelMutes& muted = keys.world.player->audioChannelMuted();
                      // The setting counts channels from 1 and the mutes from 0, so channel 16 is
                      // index 15: indices 0 to 14 must be muted and 15 left open.
                      for (int channel = 0; channel < 15; ++channel) EXPECT_TRUE(muted[channel]) << channel;
                      EXPECT_FALSE(muted[15]);
                  }}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// J, Space and K are all transport keys, yet here they must come out as the text "j k". Right
// belongs to the field's cursor, so the playhead stays on frame 10 in engine and view.
TEST(KeyboardLayer, KeysTypedIntoAFocusedTextFieldReachTheField) {
    KeyWorld keys;
    keys.loadClip();
    standAt(keys, 10);
    keys.focus(*keys.field);
    keys.press(Qt::Key_J);
    keys.press(Qt::Key_Space);
    keys.press(Qt::Key_K);
    keys.press(Qt::Key_Right);
    EXPECT_EQ(keys.field->text(), QStringLiteral("j k"));
    EXPECT_EQ(keys.world.state.jklSpeed(), 0);
    EXPECT_FALSE(keys.world.engineRolling());
    EXPECT_EQ(keys.world.engineFrame(), 10);
    EXPECT_EQ(keys.world.state.scrubFrame(), 10.0);
}

TEST(KeyboardLayer, EveryKindOfFocusedTextWidgetKeepsItsKeys) {
    KeyWorld keys;
    keys.world.setRows(threeRows());
    keys.world.playlist.selectItem(1);
    // All three are created before focus() first shows the window, because a child added to a
    // window already shown stays hidden and could not take the focus. The window owns them.
    auto* spin = new QSpinBox(&keys.window);
    auto* combo = new QComboBox(&keys.window);
    // Only an editable combo box has a text field to type into.
    combo->setEditable(true);
    auto* text = new QPlainTextEdit(&keys.window);
    // The widgets share one world, so row 1 must still be selected when the next one has its turn.
    for (QWidget* widget : std::initializer_list<QWidget*>{spin, combo, text}) {
        SCOPED_TRACE(widget->metaObject()->className());
        keys.focus(*widget);
        keys.press(Qt::Key_Down);
        keys.press(Qt::Key_X);
        // Had the keys got through, Down would have moved the selection to {2} and X would have
        // recorded "clear".
        EXPECT_EQ(keys.world.playlist.selectedIndices(), std::set<int>{1});
        EXPECT_TRUE(keys.hookCalls.isEmpty());
    }
}

// The focus is on a plain button here, so the state of the view alone has to hold the keys back.
TEST(KeyboardLayer, EveryTextEntryOfTheViewSilencesTheKeys) {
    const std::vector<std::pair<const char*, std::function<void(PlaylistViewState&)>>> entries{
        {"clip name", [](PlaylistViewState& s) { s.setIsEditingClipName(true); }},
        {"timecode entry", [](PlaylistViewState& s) { s.setIsEditingTimecode(true); }},
        {"bookmark note", [](PlaylistViewState& s) { s.setFocusedBookmarkID(QUuid::createUuid()); }},
        {"inline rename", [](PlaylistViewState& s) { s.setInlineRenameID(QUuid::createUuid()); }},
    };
    for (const auto& [name, startEditing] : entries) {
        SCOPED_TRACE(name);
        // A new world for each entry keeps one editing flag from hiding the lack of another.
        KeyWorld keys;
        keys.world.setRows(threeRows());
        keys.world.playlist.selectItem(1);
        startEditing(keys.world.state);
        keys.focus(*keys.button);
        keys.press(Qt::Key_Down);
        keys.press(Qt::Key_A, Qt::ControlModifier);
        keys.press(Qt::Key_I);
        EXPECT_EQ(keys.world.playlist.selectedIndices(), std::set<int>{1});
        EXPECT_TRUE(keys.hookCalls.isEmpty());
    }
}

// A focused push button normally clicks on Space, and a key click sends both press and release, so
// no click may come from either half.
TEST(KeyboardLayer, SpaceOnAFocusedButtonPlaysInsteadOfClickingIt) {
    KeyWorld keys;
    keys.loadClip();
    int clicks = 0;
    QObject::connect(keys.button, &QPushButton::clicked, [&] { ++clicks; });
    keys.focus(*keys.button);
    keys.press(Qt::Key_Space);
    EXPECT_TRUE(keys.world.engineRolling());
    EXPECT_EQ(clicks, 0);
}

TEST(KeyboardLayer, KeysOfAnotherWindowPassUntouched) {
    KeyWorld keys;
    keys.world.setRows(threeRows());
    keys.world.playlist.selectItem(1);
    QWidget other;
    other.show();
    // Sent straight to the other window, since press() would choose the focused widget or the key
    // window.
    QTest::keyClick(&other, Qt::Key_Down);
    QTest::keyClick(&other, Qt::Key_I);
    EXPECT_EQ(keys.world.playlist.selectedIndices(), std::set<int>{1});
    EXPECT_TRUE(keys.hookCalls.isEmpty());
}

TEST(KeyboardLayer, CtrlBackspaceWithNothingSelectedPassesOn) {
    KeyWorld keys;
    keys.world.setRows(threeRows());
    keys.focus(*keys.button);
    // Built by hand because the test needs to read afterwards whether the event was accepted,
    // which a key click does not report.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
    // A new key event starts out accepted. Ignoring it first means that acceptance after sending
    // would show something had taken it.
    press.ignore();
    QApplication::sendEvent(keys.button, &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_TRUE(keys.hookCalls.isEmpty());
}

TEST(KeyboardLayer, AHeldKDoesNotToggleOnEveryRepeat) {
    KeyWorld keys;
    keys.loadClip();
    keys.focus(*keys.button);
    keys.press(Qt::Key_K);
    ASSERT_TRUE(keys.world.engineRolling());
    // The last argument marks the event as an auto-repeat. The press above has already sent its
    // release, so this flag alone tells the repeat from a second press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"), true);
    QApplication::sendEvent(keys.button, &repeat);
    // The repeat is taken but has no effect: passed on, it would not be accepted, and acted on, it
    // would pause the clip the first K started.
    EXPECT_TRUE(repeat.isAccepted());
    EXPECT_TRUE(keys.world.engineRolling());
}

}  // namespace
}  // namespace orvelo
