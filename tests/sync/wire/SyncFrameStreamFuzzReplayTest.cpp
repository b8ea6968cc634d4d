#include "fuzz/SyncFrameStreamFuzzInput.h"

#include "FuzzCorpusReplay.h"

#include <gtest/gtest.h>

namespace {

// The frame-stream fuzz target's seeds and every input it once failed on, replayed in the
// ordinary build.
TEST(SyncFrameStreamFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    orvelo::test::replayFuzzCorpus(QStringLiteral(ORVELO_SYNC_FRAMES_DATA_DIR), exerciseSyncFrameStream);
}

}  // namespace
