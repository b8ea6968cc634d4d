#pragma once

// The keyboard reference as data: the shortcuts the main window and the menus take, in six
// titled groups, and the note that closes the page. The page only describes them; the keys
// are handled elsewhere. The Command key of the reference is Ctrl here.

#include <QString>

#include <vector>

namespace orvelo {

struct KeyboardShortcut {
    QString keyCaps;
    QString action;
};

struct KeyboardShortcutGroup {
    QString title;
    std::vector<KeyboardShortcut> entries;
};

// Playback, Playlist, Trim, Clip Toggles, Audio, Project, in page order.
const std::vector<KeyboardShortcutGroup>& keyboardShortcutGroups();
QString keyboardShortcutsNote();

}  // namespace orvelo
