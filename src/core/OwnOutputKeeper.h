#pragma once

// Keeps what the program writes to its standard error over the last minutes, for log
// snapshots, where no other program keeps it: started from a terminal, or with its output in a
// file or thrown away, the program's lines never reach the journal. A pipe or a socket there
// (the journal, a supervisor, a test) is read by whoever started the program, and is left alone.
//
// Standard error is passed through a pipe to a small process forked from this one, which
// writes every chunk on to where standard error went before at once and keeps the latest ones,
// stamped, in memory shared with this process. Being a process of its own, it still passes on
// what a crashing program wrote last.

#include <QByteArray>

#include <optional>

namespace orvelo::own_output {

// Starts keeping, unless standard error is a pipe or a socket (or closed). Call it first
// thing in main, while the process has one thread. True when keeping.
bool startKeeping();

// What reached standard error over the last `minutes`, oldest first, as it was written;
// nothing when not keeping. Any thread.
std::optional<QByteArray> keptSince(int minutes);

// Puts standard error back where it went before and waits until the keeping process has passed
// on what is left and ended, which it does once nothing writes into its pipe any more (a
// recording that holds the pipe aside must have stopped).
void stopKeeping();

}  // namespace orvelo::own_output
