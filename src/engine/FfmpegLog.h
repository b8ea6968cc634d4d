#pragma once

// FFmpeg's own messages join the engine's log as "[FFMPEG]" lines; only errors are
// kept, since its informational chatter (probe scores, stream notes) means nothing to
// an operator.

namespace orvelo::engine {

// Installs the route once per process; cheap to call before every use of FFmpeg.
void routeFfmpegLog();

}  // namespace orvelo::engine
