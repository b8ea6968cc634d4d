#pragma once

// The environment switches of the playback diagnostics.

#include <cstdlib>

namespace orvelo::engine {

// "BRENNASCOPE_PACEDIAG": a once-a-second pacing line; read at the start of every run.
inline bool paceDiagnosticsEnabled() { return std::getenv("BRENNASCOPE_PACEDIAG") != nullptr; }

// "BRENNASCOPE_PHASE4": the frame trace, a "[PHASE4]" line per emitted frame and the
// "[FIXED-PERF]" write-timing line; read once for the whole process.
inline bool frameTraceEnabled() {
    static const bool enabled = std::getenv("BRENNASCOPE_PHASE4") != nullptr;
    return enabled;
}

}  // namespace orvelo::engine
