/*
 * Holds the single counter of live objects, created on first use.
 */
#include "devices/decklink/simulated/SimulatedObject.h"

namespace orvelo::devices::decklink::simulated {

std::atomic<long>& liveSimulatedObjects() {
    static std::atomic<long> count{0};
    return count;
}

}  // namespace orvelo::devices::decklink::simulated
