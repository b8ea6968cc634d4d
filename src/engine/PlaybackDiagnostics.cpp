/*
 * Each switch asks only whether its environment variable exists, so an empty value turns it on
 * too.
 */
#include "engine/PlaybackDiagnostics.h"

#include <cstdlib>

namespace orvelo::engine {

bool paceDiagnosticsEnabled() { return std::getenv("BRENNASCOPE_PACEDIAG") != nullptr; }

bool phase4DiagnosticsEnabled() {
    static const bool enabled = std::getenv("BRENNASCOPE_PHASE4") != nullptr;
    return enabled;
}

}  // namespace orvelo::engine
