#include "fuzz/OSCFuzzInput.h"

#include "FuzzCorpusReplay.h"

#include <gtest/gtest.h>

namespace {

// The fuzz target's seeds and every input it once failed on, replayed in the ordinary build.
TEST(OSCFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    orvelo::test::replayFuzzCorpus(QStringLiteral(ORVELO_OSC_DATA_DIR), exerciseOSCInput);
}

}  // namespace
