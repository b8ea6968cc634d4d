#include "CountdownHttpHeadFuzzInput.h"

#include "FuzzCorpusReplay.h"

#include <gtest/gtest.h>

namespace {

// The fuzz target's seeds and every input it once failed on, replayed in the ordinary build.
TEST(CountdownHttpHeadFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    orvelo::test::replayFuzzCorpus(QStringLiteral(ORVELO_COUNTDOWN_HEADS_DATA_DIR), exerciseCountdownHttpHeadInput);
}

}  // namespace
