#pragma once

// A Qt thread that a service keeps for itself: its parts are made on it before anyone calls
// them, and taken apart on it before it ends. Both hand-overs pass through a promise, which
// the thread checkers see (they do not see into Qt's event queue).

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace orvelo {

class ThreadHandOff;

// Starts a thread of that name with an anchor object living on it, runs `make` there and
// returns once it has run.
void startOwnThread(QThread*& thread, std::unique_ptr<QObject>& anchor, const char* name,
                    const std::function<void()>& make);

// Runs `takeApart` on the thread, queued behind every call already handed over through
// `handOff` (a hand-off living there, which `takeApart` may destroy), waits for it, then ends
// the thread and drops the anchor.
void endOwnThread(QThread*& thread, std::unique_ptr<QObject>& anchor, ThreadHandOff& handOff,
                  const std::function<void()>& takeApart);

}  // namespace orvelo
