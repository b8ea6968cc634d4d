#pragma once

// The environment switches of the playback diagnostics.

namespace orvelo::engine {

// "BRENNASCOPE_PACEDIAG": a once-a-second pacing line; read at the start of every run.
bool paceDiagnosticsEnabled();
// "BRENNASCOPE_PHASE4": a line per emitted frame and the write-timing line; read once
// for the whole process.
bool phase4DiagnosticsEnabled();

}  // namespace orvelo::engine
