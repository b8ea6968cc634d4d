#pragma once

// The latest countdown state, written on the main thread and read by the page server's
// thread, which thus never waits on the main thread.

#include "countdown/CountdownState.h"

#include <mutex>

namespace orvelo {

class CountdownStateSnapshot {
public:
    void store(const CountdownState& state);
    CountdownState load() const;

private:
    mutable std::mutex mutex_;
    CountdownState state_;
};

}  // namespace orvelo
