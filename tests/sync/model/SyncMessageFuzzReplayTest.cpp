#include "SyncMessageFuzzInput.h"

#include "FuzzCorpusReplay.h"

#include <gtest/gtest.h>

namespace {

// The fuzz target's seeds and every input it once failed on, replayed in the ordinary build.
TEST(SyncMessageFuzzReplay, EverySeedAndReproducerPassesTheFuzzTargetsChecks) {
    orvelo::test::replayFuzzCorpus(QStringLiteral(ORVELO_SYNC_MESSAGE_DATA_DIR), exerciseSyncMessageInput);
}

}  // namespace
