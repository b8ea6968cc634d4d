#pragma once

// How long and how many clients the countdown page server bears, so that slow, idle or
// flooding clients cannot hold it; tests shorten them.

#include <chrono>

namespace orvelo {

struct CountdownWebLimits {
    // From acceptance until the request head is complete.
    std::chrono::milliseconds headTime{5000};
    // From acceptance until the answer has been taken by the client.
    std::chrono::milliseconds connectionTime{10000};
    // Connections beyond these are closed as they arrive.
    int connectionsAtOnce = 64;
    // How often a port that another program holds is tried again.
    std::chrono::milliseconds portRetryTime{2000};
};

}  // namespace orvelo
