#pragma once

// The process-wide flag that says the application is terminating. Set once on the main
// thread; the player's background load reads it to stop re-initialising the output.

namespace orvelo {

class AppTermination {
public:
    static void setFlag();
    static bool flag();
};

}  // namespace orvelo
