#pragma once

// The process-wide note that the application is quitting: raised once by the quit handler,
// read by background loads so that they no longer bring an output device back up.

namespace orvelo::AppTermination {

bool flag();
// Only ever turns the flag on.
void raiseFlag();

// One application's life in a process that runs several, one after another (tests only):
// the flag raised meanwhile is lowered as it ends, so that the next starts as not quitting.
class Scope {
public:
    Scope() = default;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace orvelo::AppTermination
