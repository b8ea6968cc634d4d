// The conversion helpers: every band of every round runs exactly once, what the helpers
// wrote is there when the call returns, and rounds follow each other without a stale
// helper taking a band of the next one. Run under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/picture/RowBandWorkers.h"

namespace orvelo::engine {
namespace {

TEST(RowBandWorkers, EveryBandOfEveryRoundRunsOnceAndIsDoneOnReturn) {
    struct Case {
        int helpers;
        int bands;
    };
    for (const Case c : {Case{0, 1}, Case{0, 5}, Case{3, 1}, Case{3, 4}, Case{3, 17}, Case{1, 2}}) {
        RowBandWorkers workers(c.helpers);
        EXPECT_EQ(workers.bandCount(), c.helpers + 1);
        std::vector<int> rows(size_t(c.bands) * 8, 0);
        for (int round = 1; round <= 200; ++round) {
            // Plain writes: the call's return must publish them to this thread.
            auto fill = [&](int band) {
                for (int i = 0; i < 8; ++i) rows[size_t(band) * 8 + size_t(i)] += 1;
            };
            workers.run(c.bands, fill);
            for (size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i], round) << c.helpers << " helpers, " << c.bands << " bands, entry " << i;
        }
    }
}

TEST(RowBandWorkers, BandsRunOnTheHelpersAsWellAsTheCaller) {
    RowBandWorkers workers(3);
    std::atomic<bool> helperRan{false};
    const std::thread::id caller = std::this_thread::get_id();
    // A band that waits a moment leaves the others to whoever is free.
    for (int round = 0; round < 50 && !helperRan; ++round) {
        auto note = [&](int) {
            if (std::this_thread::get_id() != caller) helperRan = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        workers.run(8, note);
    }
    EXPECT_TRUE(helperRan);
}

}  // namespace
}  // namespace orvelo::engine
