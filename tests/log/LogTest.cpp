#include "log/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvelo::log {
namespace {

TEST(Log, WritesTaggedAndUntaggedLinesToEveryRecorder) {
    Recorder outer;
    {
        Recorder inner;
        line("PLAYLIST-REORDER", "moved 1 → 3");
        untagged("Failed to save project: disk full");
        EXPECT_EQ(inner.lines(),
                  (std::vector<std::string>{"[PLAYLIST-REORDER] moved 1 → 3", "Failed to save project: disk full"}));
    }
    line("APP INIT", "after inner recorder ended");
    EXPECT_EQ(outer.lines().size(), 3u);
    EXPECT_TRUE(outer.contains("[APP INIT] after inner recorder ended"));
}

TEST(Log, LinesTaggedMatchesWholeTagOnly) {
    Recorder recorder;
    line("SYNC", "a");
    line("SYNC-CLOCK", "b");
    untagged("[SYNC]");
    EXPECT_EQ(recorder.linesTagged("[SYNC]"), std::vector<std::string>{"[SYNC] a"});
    recorder.clear();
    EXPECT_TRUE(recorder.lines().empty());
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
    Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) line("THREAD", std::to_string(t));
        });
    for (auto& thread : threads) thread.join();
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 1000u);
    for (const auto& text : lines) EXPECT_EQ(text.size(), std::string("[THREAD] 0").size());
}

}  // namespace
}  // namespace orvelo::log
