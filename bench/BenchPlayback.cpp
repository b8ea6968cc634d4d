#include "BenchPlayback.h"

namespace orvelo::engine::bench {

TwoCores::TwoCores() {
    sched_getaffinity(0, sizeof previous_, &previous_);
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(0, &two);
    CPU_SET(1, &two);
    sched_setaffinity(0, sizeof two, &two);
}

TwoCores::~TwoCores() { sched_setaffinity(0, sizeof previous_, &previous_); }

PacedSink::PacedSink(double fps) { preview_.configure(VideoFormatSpec{1920, 1080, fps, false}); }

}  // namespace orvelo::engine::bench
