/*
 * Supplies the texts of the keyboard page as one constant table and a closing note.
 * KeyboardShortcutsPanel reads both when it is built and walks the groups and their entries in the
 * order they stand here, so reordering the table reorders the page. Editing a text changes no key
 * handling, so the table has to be kept in step with the real shortcuts by hand.
 */
#include "settingsui/KeyboardShortcuts.h"

namespace orvelo {

// The table is built on the first call and kept until the program ends, so the reference stays
// valid and callers need no copy. In each entry the key caps come first and the action second;
// both are QString, so the compiler would accept them swapped.
const std::vector<KeyboardShortcutGroup>& keyboardShortcutGroups() {
    // The double spaces before the brackets are part of the texts.
    static const std::vector<KeyboardShortcutGroup> groups{
        {QStringLiteral("Playback"),
         {{QStringLiteral("Space"), QStringLiteral("Play / Pause")},
          {QStringLiteral("K"), QStringLiteral("Play / Pause (also stops shuttle)")},
          {QStringLiteral("J"), QStringLiteral("Reverse shuttle  (-2× / -4× / -8× / -16× / -32×)")},
          {QStringLiteral("L"), QStringLiteral("Forward shuttle  (2× / 4× / 8× / 16× / 32×)")},
          {QStringLiteral("←"), QStringLiteral("Step back one frame")},
          {QStringLiteral("→"), QStringLiteral("Step forward one frame")},
          {QStringLiteral("⇧ ←"), QStringLiteral("Skip back one second")},
          {QStringLiteral("⇧ →"), QStringLiteral("Skip forward one second")},
          {QStringLiteral("Q"), QStringLiteral("Jump to start  (or trim IN)")},
          {QStringLiteral("E"), QStringLiteral("Jump to end  (or trim OUT)")}}},
        {QStringLiteral("Playlist"),
         {{QStringLiteral("↑"), QStringLiteral("Select previous clip")},
          {QStringLiteral("↓"), QStringLiteral("Select next clip")},
          {QStringLiteral("Return"), QStringLiteral("Load selected clip")},
          {QStringLiteral("Ctrl+A"), QStringLiteral("Select all clips")},
          {QStringLiteral("Ctrl+click"), QStringLiteral("Toggle a clip's selection")},
          {QStringLiteral("⇧ click"), QStringLiteral("Extend selection to a clip")},
          {QStringLiteral("Ctrl+Backspace"),
           QStringLiteral("Delete selected clips (Ctrl is required to avoid accidental deletes)")}}},
        {QStringLiteral("Trim"),
         {{QStringLiteral("I"), QStringLiteral("Set IN at playhead")},
          {QStringLiteral("O"), QStringLiteral("Set OUT at playhead")},
          {QStringLiteral("X"), QStringLiteral("Clear trim")}}},
        {QStringLiteral("Clip Toggles"),
         {{QStringLiteral("Y"), QStringLiteral("Toggle Loop")},
          {QStringLiteral("U"), QStringLiteral("Cycle auto mode (off → Next → Jump)")}}},
        {QStringLiteral("Audio"),
         {{QStringLiteral("⇧ M"), QStringLiteral("Mute / Unmute all channels (except any carrying timecode)")}}},
        {QStringLiteral("Project"),
         {{QStringLiteral("Ctrl+N"), QStringLiteral("New Project")},
          {QStringLiteral("Ctrl+O"), QStringLiteral("Open Project…")},
          {QStringLiteral("Ctrl+S"), QStringLiteral("Save Project")},
          {QStringLiteral("Ctrl+⇧ S"), QStringLiteral("Save Project As…")},
          {QStringLiteral("Ctrl+,"), QStringLiteral("Settings…")}}},
    };
    return groups;
}

QString keyboardShortcutsNote() {
    // The two literals are joined with nothing between them, so the space that ends the first one
    // is needed to separate the words.
    return QStringLiteral(
        "Shortcuts are disabled while the clip name or timecode field is being edited so typing in those fields "
        "doesn't trigger transport actions.");
}

}  // namespace orvelo
