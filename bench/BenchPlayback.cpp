/*
 * Gives the wrapped preview sink its format and rate at construction.
 */
#include "BenchPlayback.h"

namespace orvelo::engine::bench {

PacedSink::PacedSink(double fps) { preview_.configure(VideoFormatSpec{1920, 1080, fps, false}); }

}  // namespace orvelo::engine::bench
