#pragma once

// The LOOP button: flips the current row's loop flag as one undoable row edit ("Toggle
// Loop"); turning loop on switches the row's auto modes off. Unlike the keyboard's loop
// toggle it does not refuse audio attached to a still. The window's observer of the loop
// flag pushes the change to the player.

namespace orvelo {

class PlaylistManager;
class ProjectManager;
struct PlaylistItem;

// The row after one press.
PlaylistItem loopToggled(PlaylistItem row);
// Nothing without a current row. Marks the project modified, as every row edit does.
void toggleLoopFromButton(PlaylistManager& playlist, ProjectManager& project);

}  // namespace orvelo
