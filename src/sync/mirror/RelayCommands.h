#pragma once

// What the relay needs to know of a command.

#include <string>

class OSCCommand;

namespace orvelo {

// How the command reads in the log: its case name, and its payload in parentheses when it
// carries one ("gotoSeconds(12.5)", "loop(true)", "play").
std::string relayCommandText(const OSCCommand& command);

// Moves the playhead within the loaded clip. While playing, such a command is not scheduled:
// playback goes on and the frame after the seek waits for the deadline.
bool isSeekLike(const OSCCommand& command);

}  // namespace orvelo
