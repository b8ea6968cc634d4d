#pragma once

// The main window's keys as data: which transport action a key press asks for, given its
// modifiers and whether text is being edited. Ctrl stands for the Command key; the keypad
// flag is ignored, so keypad arrows and Enter count. Pure.

#include <Qt>

#include <optional>

namespace orvelo {

enum class TransportKeyAction {
    playPause,          // Space
    shuttleReverse,     // J
    stopOrPlayPause,    // K: stops a running shuttle, else play/pause
    shuttleForward,     // L
    toggleLoop,         // Y
    toggleAutoNext,     // U
    jumpToStart,        // Q
    jumpToEnd,          // E
    setIn,              // I
    setOut,             // O
    clearTrim,          // X
    selectPrevious,     // Up
    selectNext,         // Down
    activateSelected,   // Return, Enter
    muteAll,            // Shift+M
    stepFrameBack,      // Left
    stepFrameForward,   // Right
    stepSecondBack,     // Shift+Left
    stepSecondForward,  // Shift+Right
    selectAll,          // Ctrl+A, with or without Shift
    removeSelected,     // Ctrl+Backspace, Ctrl+Delete
};

// None while text is edited, and for every key or modifier combination not in the map.
std::optional<TransportKeyAction> transportKeyAction(int key, Qt::KeyboardModifiers modifiers, bool editingText);

// Whether holding the key down repeats the action: the steps and the selection moves do;
// a held J or K must not run through the speeds or toggle play on and off.
bool repeatsWhileHeld(TransportKeyAction action);

}  // namespace orvelo
