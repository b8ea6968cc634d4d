#include "fuzz/MirrorNumbersFuzzInput.h"

#include "FuzzCorpusReplay.h"

#include <gtest/gtest.h>

namespace {

// The mirror numbers fuzz target's seeds and every input it once failed on, replayed in the
// ordinary build.
TEST(MirrorNumbersFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    orvelo::test::replayFuzzCorpus(QStringLiteral(ORVELO_MIRROR_NUMBERS_DATA_DIR), exerciseMirrorNumbersInput);
}

}  // namespace
