/*
 * Starts a ScreenRefreshSource with a callback that records timestamps, waits on a condition
 * variable for enough ticks, then stops the source and checks what was recorded. The callback runs
 * on another thread, so recording and waiting share a mutex. Waits are capped at five seconds, so
 * a source that never ticks fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "player/ScreenRefreshSource.h"

namespace orvelo {
namespace {

TEST(ScreenRefreshSourceTest, TicksOnItsOwnThreadAtTheRefreshPeriod) {
    ScreenRefreshSource source(50.0);
    std::mutex mutex;
    std::condition_variable enough;
    std::vector<RefreshTimestamp> stamps;
    std::thread::id tickThread;
    ASSERT_TRUE(source.start([&](const RefreshTimestamp& stamp) {
        std::lock_guard guard(mutex);
        tickThread = std::this_thread::get_id();
        stamps.push_back(stamp);
        enough.notify_all();
    }));
    {
        std::unique_lock guard(mutex);
        ASSERT_TRUE(enough.wait_for(guard, std::chrono::seconds(5), [&] { return stamps.size() >= 5; }));
    }
    // The stamps are read without the mutex from here on, which relies on stop() having ended the
    // callbacks.
    source.stop();
    const size_t count = stamps.size();
    EXPECT_NE(tickThread, std::this_thread::get_id());
    for (size_t i = 1; i < count; ++i) {
        EXPECT_EQ(stamps[i].videoRefreshPeriod, 20'000'000);
        EXPECT_EQ(stamps[i].videoTimeScale, 1'000'000'000);
        EXPECT_DOUBLE_EQ(stamps[i].actualRefreshPeriod, 0.02);
        // Whole refresh periods apart, a late wake showing as a skipped period.
        const int64_t step = stamps[i].videoTime - stamps[i - 1].videoTime;
        EXPECT_EQ(step % 20'000'000, 0);
        EXPECT_GE(step, 20'000'000);
    }
    EXPECT_EQ(stamps.size(), count);  // no tick after stop()
}

TEST(ScreenRefreshSourceTest, UnknownRateCountsAsSixtyHertz) {
    // Zero, a negative rate and 5000 all fall back to 60 Hz: 1,000,000,000 ns / 60 rounds to
    // 16,666,667.
    for (double rate : {0.0, -1.0, 5000.0}) {
        ScreenRefreshSource source(rate);
        std::mutex mutex;
        std::condition_variable ticked;
        RefreshTimestamp first;
        ASSERT_TRUE(source.start([&](const RefreshTimestamp& stamp) {
            std::lock_guard guard(mutex);
            // A videoTime of zero means no tick has been kept yet, so later ticks leave the first
            // one in place.
            if (first.videoTime == 0) first = stamp;
            ticked.notify_all();
        }));
        std::unique_lock guard(mutex);
        ASSERT_TRUE(ticked.wait_for(guard, std::chrono::seconds(5), [&] { return first.videoTime != 0; }));
        // Released before stop(), since a callback waiting for this mutex could not finish while
        // the test held it.
        guard.unlock();
        source.stop();
        EXPECT_EQ(first.videoRefreshPeriod, 16'666'667) << rate;
    }
}

}  // namespace
}  // namespace orvelo
