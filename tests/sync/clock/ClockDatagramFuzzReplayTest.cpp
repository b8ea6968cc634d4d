#include "fuzz/ClockDatagramFuzzInput.h"

#include "FuzzCorpusReplay.h"

#include <gtest/gtest.h>

namespace {

// The clock datagram fuzz target's seeds and every input it once failed on, replayed in the
// ordinary build.
TEST(ClockDatagramFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    orvelo::test::replayFuzzCorpus(QStringLiteral(ORVELO_SYNC_CLOCK_DATA_DIR), exerciseClockDatagram);
}

}  // namespace
