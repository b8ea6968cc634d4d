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
    // Connections held at once, in all and from one address (an IPv6 client counts by its
    // /64 network). A newcomer past either makes the oldest connection whose head is still
    // incomplete give way: from its own address, or from the address holding the most. With
    // none to give way, the newcomer is closed.
    int connectionsAtOnce = 64;
    int connectionsPerAddress = 16;
    // How often a port that another program holds is tried again.
    std::chrono::milliseconds portRetryTime{2000};
    // How long accepting pauses after it failed (out of descriptors, say) before it is tried again.
    std::chrono::milliseconds acceptRetryTime{1000};
    // How long the names a Host header may give are kept before they are gathered again.
    std::chrono::milliseconds hostNamesRefreshTime{3000};
};

}  // namespace orvelo
