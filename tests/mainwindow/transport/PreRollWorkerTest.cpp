// Pre-rolls of the follow target run on one serial worker: never two at once, the newest
// request wins over those still waiting, and the player's engine outlives every pre-roll.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "TestMedia.h"
#include "TransportWorld.h"
#include "log/Log.h"
#include "mainwindow/transport/PreRollWorker.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::transportClip;
using test::transportClipAt;

// Holds the first job until the test opens it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        // The condition covers a gate opened before the wait began as well as spurious wake-ups.
        opened_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            // Setting the flag under the mutex keeps a waiter from checking it, missing the
            // notification and then sleeping for good.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST(PreRollWorkerOrder, RunsOneAtATimeAndTheLastRequestWinsOverTheWaitingOnes) {
    PreRollWorker worker;
    Gate gate;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::mutex ranMutex;
    std::vector<int> ran;
    const auto job = [&](int number, bool hold) {
        return [&, number, hold] {
            // The count goes up before it is compared, so a second job running beside the first
            // would record 2.
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            if (hold) gate.wait();
            {
                std::lock_guard lock(ranMutex);
                ran.push_back(number);
            }
            --running;
        };
    };
    worker.submit(job(1, true));
    // Job 1 must be running before the others are submitted. Still waiting, it could itself be
    // replaced by a later request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.load() == 1; }, 2000));
    worker.submit(job(2, false));
    worker.submit(job(3, false));
    // Opened only after both requests are in: job 3 replaces the waiting job 2, so 1 and 3 run.
    gate.open();
    worker.waitUntilIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(PreRollWorkerLifetime, TheEngineStaysValidUntilQueuedPreRollsHaveFinished) {
    auto world = std::make_unique<test::TransportWorld>();
    PlaylistItem row = clipRow(transportClip());
    // Autoplay on the current row is what makes the next row a follow target to pre-roll.
    row.autoplayNext = true;
    world->setRows({row, clipRow(transportClip()), clipRow(transportClip())});
    world->activation->handleDoubleClick(0);
    log::Recorder recorder;
    // Several requests in a row, so that work may still be queued or running when the world is
    // torn down.
    for (int request = 0; request < 4; ++request) world->preloader->preloadNextVideoForAutoplay();
    world.reset();  // drains the worker before the player and its engine go
    // Shows that pre-rolls were really asked for, without which the teardown would prove nothing.
    EXPECT_FALSE(recorder.linesTagged("[PRELOAD]").empty());
}

TEST(PreRollWorkerLifetime, ThePreRollAfterALoadWaitsForThatLoadOnTheWorker) {
    test::TransportWorld world;
    // The two clips have different file names, so log lines can be matched to the follow row.
    const std::string folder = engine::test::scratchFolder() + "/preroll-after-load";
    PlaylistItem row = clipRow(transportClipAt(folder, "current.mov"));
    row.autoplayNext = true;
    world.setRows({row, clipRow(transportClipAt(folder, "follow.mov"))});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    log::Recorder recorder;
    // Counts the lines that begin with this text, one for each pre-roll handed to the worker.
    const auto handedOver = [&] {
        return std::ranges::count_if(recorder.lines(), [](const std::string& line) {
            return line.rfind("[PRELOAD] Starting background preload for: follow.mov", 0) == 0;
        });
    };
    // This second cue is deliberately not settled: the plain request below is handed over at once,
    // the after-load one only when the cue is done, taking the count from 1 to 2.
    world.activation->handleDoubleClick(0);
    world.preloader->preloadNextVideoForAutoplay();
    world.preloader->preloadNextVideoAfterLoad();
    // Asked for while the cue is in flight, it waits for the cue to be published.
    EXPECT_EQ(handedOver(), 1);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(handedOver(), 2);
    // The result is logged by the pre-roll itself, after the hand-over, so the worker has to
    // finish first.
    world.preloader->waitForPreRolls();
    std::vector<std::string> results;
    for (const std::string& line : recorder.lines())
        if (line.find("Preload result: ") != std::string::npos) results.push_back(line);
    ASSERT_FALSE(results.empty());
    // Only the last result counts, as an earlier pre-roll may have ended differently.
    EXPECT_EQ(results.back(), "[PRELOAD] PlaylistView:550 - Preload result: SUCCESS for follow.mov");
}

}  // namespace
}  // namespace orvelo
