// The key map as a table: each key with its modifiers, and with text being edited, to the
// action it asks for or to none (the key passes on).

#include <gtest/gtest.h>

#include "mainwindow/transport/TransportKeyMap.h"

namespace orvelo {
namespace {

using Action = TransportKeyAction;

// Checks the pure function that turns a key, its modifiers and the text-editing flag into an
// action, one table row for each combination. Every row becomes a test of its own, named after its
// first field, and an empty result means that the key is left to whoever has the focus. A separate
// test covers which actions repeat while a key is held.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool editingText;
    // Empty when the key must pass on, so a combination that asks for nothing is checked as
    // strictly as one that does.
    std::optional<Action> expected;
};

// Holds no state, since the function under test depends on its three arguments alone.
class TransportKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TransportKeys, MapToTheirAction) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(transportKeyAction(c.key, c.modifiers, c.editingText), c.expected);
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kMeta = Qt::MetaModifier;
// Qt sets this flag on keypad keys, and on some platforms on the arrow keys too, so the map has to
// accept it where it accepts the plain key.
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// The table fixes how strictly modifiers count. Shift turns an arrow's frame step into a second's
// step and is tolerated with Ctrl+A, but it makes J pass on, and M needs it. Alt or Meta added to
// Ctrl+A cancels the action, as Ctrl or Alt does on an arrow. The last five rows repeat
// combinations that act elsewhere in the table, now with text being edited: all of them pass on,
// so that Space, J, the arrows and Ctrl+Backspace keep their meaning in a text field. GoogleTest
// accepts only letters, digits and underscores in the generated names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, TransportKeys,
    testing::Values(KeyCase{"Space", Qt::Key_Space, kNone, false, Action::playPause},
                    KeyCase{"J", Qt::Key_J, kNone, false, Action::shuttleReverse},
                    KeyCase{"K", Qt::Key_K, kNone, false, Action::stopOrPlayPause},
                    KeyCase{"L", Qt::Key_L, kNone, false, Action::shuttleForward},
                    KeyCase{"Y", Qt::Key_Y, kNone, false, Action::toggleLoop},
                    KeyCase{"U", Qt::Key_U, kNone, false, Action::toggleAutoNext},
                    KeyCase{"Q", Qt::Key_Q, kNone, false, Action::jumpToStart},
                    KeyCase{"E", Qt::Key_E, kNone, false, Action::jumpToEnd},
                    KeyCase{"I", Qt::Key_I, kNone, false, Action::setIn},
                    KeyCase{"O", Qt::Key_O, kNone, false, Action::setOut},
                    KeyCase{"X", Qt::Key_X, kNone, false, Action::clearTrim},
                    KeyCase{"Up", Qt::Key_Up, kNone, false, Action::selectPrevious},
                    KeyCase{"Down", Qt::Key_Down, kNone, false, Action::selectNext},
                    KeyCase{"Return", Qt::Key_Return, kNone, false, Action::activateSelected},
                    KeyCase{"KeypadEnter", Qt::Key_Enter, kKeypad, false, Action::activateSelected},
                    KeyCase{"ShiftM", Qt::Key_M, kShift, false, Action::muteAll},
                    KeyCase{"PlainM", Qt::Key_M, kNone, false, std::nullopt},
                    KeyCase{"Left", Qt::Key_Left, kNone, false, Action::stepFrameBack},
                    KeyCase{"Right", Qt::Key_Right, kNone, false, Action::stepFrameForward},
                    KeyCase{"KeypadRight", Qt::Key_Right, kKeypad, false, Action::stepFrameForward},
                    KeyCase{"ShiftLeft", Qt::Key_Left, kShift, false, Action::stepSecondBack},
                    KeyCase{"ShiftRight", Qt::Key_Right, kShift, false, Action::stepSecondForward},
                    KeyCase{"CtrlLeft", Qt::Key_Left, kCtrl, false, std::nullopt},
                    KeyCase{"AltRight", Qt::Key_Right, kAlt, false, std::nullopt},
                    KeyCase{"CtrlA", Qt::Key_A, kCtrl, false, Action::selectAll},
                    KeyCase{"CtrlShiftA", Qt::Key_A, kCtrl | kShift, false, Action::selectAll},
                    KeyCase{"CtrlAltA", Qt::Key_A, kCtrl | kAlt, false, std::nullopt},
                    KeyCase{"CtrlMetaA", Qt::Key_A, kCtrl | kMeta, false, std::nullopt},
                    KeyCase{"PlainA", Qt::Key_A, kNone, false, std::nullopt},
                    KeyCase{"CtrlBackspace", Qt::Key_Backspace, kCtrl, false, Action::removeSelected},
                    KeyCase{"CtrlDelete", Qt::Key_Delete, kCtrl, false, Action::removeSelected},
                    KeyCase{"PlainBackspace", Qt::Key_Backspace, kNone, false, std::nullopt},
                    KeyCase{"ShiftJ", Qt::Key_J, kShift, false, std::nullopt},
                    KeyCase{"CtrlK", Qt::Key_K, kCtrl, false, std::nullopt},
                    KeyCase{"JWhileEditing", Qt::Key_J, kNone, true, std::nullopt},
                    KeyCase{"SpaceWhileEditing", Qt::Key_Space, kNone, true, std::nullopt},
                    KeyCase{"RightWhileEditing", Qt::Key_Right, kNone, true, std::nullopt},
                    KeyCase{"CtrlAWhileEditing", Qt::Key_A, kCtrl, true, std::nullopt},
                    KeyCase{"CtrlBackspaceWhileEditing", Qt::Key_Backspace, kCtrl, true, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Holding a key may go on stepping or moving the selection, where each repeat is one more small
// move. A repeated play/pause would flip back and forth, and a repeated removal would take further
// rows, so those act once for each press.
TEST(TransportKeyRepeat, OnlyStepsAndSelectionMovesRepeatWhileHeld) {
    EXPECT_TRUE(repeatsWhileHeld(Action::stepFrameForward));
    EXPECT_TRUE(repeatsWhileHeld(Action::stepSecondBack));
    EXPECT_TRUE(repeatsWhileHeld(Action::selectNext));
    EXPECT_FALSE(repeatsWhileHeld(Action::stopOrPlayPause));
    EXPECT_FALSE(repeatsWhileHeld(Action::shuttleReverse));
    EXPECT_FALSE(repeatsWhileHeld(Action::removeSelected));
}

}  // namespace
}  // namespace orvelo
