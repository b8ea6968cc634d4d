/*
 * Decides a key press by elimination: text editing and Alt or Meta refuse it first, then Ctrl, the
 * arrow keys and Shift are tried in that order. Only a press that none of these settled reaches
 * the table of plain keys, so that table can ignore modifiers.
 */
#include "mainwindow/transport/TransportKeyMap.h"

namespace orvelo {
namespace {

using Action = TransportKeyAction;

std::optional<Action> plainKeyAction(int key) {
    switch (key) {
    case Qt::Key_Space: return Action::playPause;
    case Qt::Key_J: return Action::shuttleReverse;
    case Qt::Key_K: return Action::stopOrPlayPause;
    case Qt::Key_L: return Action::shuttleForward;
    case Qt::Key_Y: return Action::toggleLoop;
    case Qt::Key_U: return Action::toggleAutoNext;
    case Qt::Key_Q: return Action::jumpToStart;
    case Qt::Key_E: return Action::jumpToEnd;
    case Qt::Key_I: return Action::setIn;
    case Qt::Key_O: return Action::setOut;
    case Qt::Key_X: return Action::clearTrim;
    case Qt::Key_Up: return Action::selectPrevious;
    case Qt::Key_Down: return Action::selectNext;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Action::activateSelected;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<TransportKeyAction> transportKeyAction(int key, Qt::KeyboardModifiers modifiers, bool editingText) {
    if (editingText) return std::nullopt;
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool command = held & Qt::ControlModifier;
    // Alt is the Option key and Meta the Control key of the layout the keys come from.
    const bool otherModifier = held & (Qt::AltModifier | Qt::MetaModifier);
    const bool shift = held & Qt::ShiftModifier;
    if (otherModifier) return std::nullopt;
    // Every path in here returns, so an unlisted combination such as Ctrl+Left yields nothing
    // instead of falling through to the frame step below.
    if (command) {
        if (key == Qt::Key_A) return Action::selectAll;
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) return Action::removeSelected;
        return std::nullopt;
    }
    // The sideways arrows must come before the Shift test, which would otherwise drop Shift+Left
    // and Shift+Right.
    if (key == Qt::Key_Left) return shift ? Action::stepSecondBack : Action::stepFrameBack;
    if (key == Qt::Key_Right) return shift ? Action::stepSecondForward : Action::stepFrameForward;
    // Shift with any other key ends here: Shift+J does not start the shuttle.
    if (shift) return key == Qt::Key_M ? std::optional(Action::muteAll) : std::nullopt;
    return plainKeyAction(key);
}

// An action added to the enum does not repeat until it is listed here.
bool repeatsWhileHeld(TransportKeyAction action) {
    switch (action) {
    case Action::stepFrameBack:
    case Action::stepFrameForward:
    case Action::stepSecondBack:
    case Action::stepSecondForward:
    case Action::selectPrevious:
    case Action::selectNext: return true;
    default: return false;
    }
}

}  // namespace orvelo
