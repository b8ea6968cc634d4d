#pragma once

// Runs a piece of window work on the main (Qt) thread and waits for it: directly when
// the caller is the main thread itself (queueing to itself would never return), queued
// otherwise. A main thread that does not get to it in time gives up the call rather than
// freezing the caller: the work is then skipped, unless it has already started.

#include <chrono>
#include <functional>

namespace orvelo::player {

// True when the work ran.
bool runOnMainThreadAndWait(const std::function<void()>& work, std::chrono::milliseconds limit);

}  // namespace orvelo::player
