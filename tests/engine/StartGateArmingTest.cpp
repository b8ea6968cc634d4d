// The start gate armed through the C interface: the first frame of a play reaches the
// output at the armed instant, a held gate reports ready and waits for its instant, a
// cancelled gate lets play start at once, and a gate armed for the next seek holds only
// that seek's frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "PlaybackTestSupport.h"
#include "SchedulingJitterProbe.h"
#include "engine/EngineClock.h"
#include "engine/PlayerApiSupport.h"
#include "engine/VideoFilePlayerImpl.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kMs = 1'000'000;

std::string twoSecondClip() { return test::testMediaPath(test::frameNumberedClip("25", 2)); }
std::string tenSecondClip() { return test::testMediaPath(test::frameNumberedClip("25", 10)); }

int64_t firstWrittenNs(test::RecordingSinkLog& log) {
    std::lock_guard lock(log.mutex);
    return log.frames.empty() ? 0 : log.frames.front().writtenNs;
}

std::atomic<int> gateReadyReports{0};
void countGateReady() { ++gateReadyReports; }

TEST(StartGateArming, ArmedInstantWritesTheFirstFrameNoEarlier) {
    // The instant is armed ahead of the time the play takes to reach the gate; where the
    // machine keeps the play from reaching it in time, the gate reports it already past, and
    // the case runs again with an instant further ahead.
    for (auto lead = 300ms;; lead *= 2) {
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        orvelo_player* handle = handleFor(recorded.player.get());
        log::Recorder recorder;
        const int64_t fireNs = player_clock_now_ns() + std::chrono::nanoseconds(lead).count();
        player_arm_start_gate(handle, fireNs);
        ASSERT_TRUE(player_play(handle));
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }, 5s));
        player_stop(handle);
        EXPECT_GE(firstWrittenNs(*recorded.log), fireNs);
        if (test::loggedWith(recorder, "[SYNC-DIAG] cold start gate was already past")) {
            if (lead < 2400ms) continue;
            GTEST_SKIP() << "not judged: the play reached the gate only after " << lead.count()
                         << " ms on this machine";
        }
        EXPECT_TRUE(test::loggedWith(recorder, "[SYNC-DIAG] cold start gate released wall="));
        return;
    }
}

TEST(StartGateArming, HeldGateReportsReadyThenWaitsForTheInstantArmedAfterIt) {
    auto recorded = test::loadWithRecordingSink(twoSecondClip());
    ASSERT_TRUE(recorded.player);
    orvelo_player* handle = handleFor(recorded.player.get());
    gateReadyReports = 0;
    player_set_gate_ready_callback(handle, countGateReady);
    player_arm_start_gate_hold(handle);
    ASSERT_TRUE(player_play(handle));
    ASSERT_TRUE(test::waitUntil([] { return gateReadyReports.load() == 1; }, 5s));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(test::writtenCount(*recorded.log), 0u) << "a held gate lets nothing out before its instant";

    const int64_t fireNs = player_clock_now_ns() + 200 * kMs;
    player_arm_start_gate(handle, fireNs);
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }, 5s));
    player_stop(handle);
    player_set_gate_ready_callback(handle, nullptr);
    EXPECT_GE(firstWrittenNs(*recorded.log), fireNs);
    EXPECT_EQ(gateReadyReports.load(), 1);
}

TEST(StartGateArming, CancelledGateLetsPlayStartAtOnce) {
    struct Case {
        const char* name;
        void (*arm)(orvelo_player*);
    };
    const Case cases[] = {
        {"instant a minute ahead",
         [](orvelo_player* h) { player_arm_start_gate(h, player_clock_now_ns() + 60'000 * kMs); }},
        {"hold", [](orvelo_player* h) { player_arm_start_gate_hold(h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        orvelo_player* handle = handleFor(recorded.player.get());
        c.arm(handle);
        player_cancel_start_gate(handle);
        log::Recorder recorder;
        const orvelo::test::SchedulingJitterProbe probe;
        const int64_t playNs = player_clock_now_ns();
        ASSERT_TRUE(player_play(handle));
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }, 5s));
        player_stop(handle);
        EXPECT_FALSE(test::loggedWith(recorder, "holding for")) << "the cancelled gate held the play";
        // Well inside the hold's 2.5 s release, but for what the machine held the play back.
        EXPECT_LT(firstWrittenNs(*recorded.log) - playNs, 2000 * kMs + probe.longestTotalWait().count())
            << "held back " << probe.longestTotalWait().count() / kMs << " ms";
    }
}

TEST(StartGateArming, GateArmedForTheNextSeekHoldsOnlyThatSeeksFrames) {
    VideoFilePlayer player;
    auto log = std::make_shared<test::RecordingSinkLog>();
    player.impl().sink().installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
    ASSERT_TRUE(player.loadVideoFile(tenSecondClip()));
    orvelo_player* handle = handleFor(&player);
    ASSERT_TRUE(player_play(handle));
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= 5; }));

    const int64_t fireNs = player_clock_now_ns() + 800 * kMs;
    player_arm_start_gate_after_seek(handle, fireNs);
    const size_t beforeWait = test::writtenCount(*log);
    std::this_thread::sleep_for(120ms);
    EXPECT_GT(test::writtenCount(*log), beforeWait) << "frames of the generation before the seek pass the gate";

    ASSERT_TRUE(player_seek_to_frame(handle, 200));
    ASSERT_TRUE(test::waitUntil([&] { return player.getCurrentFrameNumber() >= 203; }));
    player_stop(handle);

    std::lock_guard lock(log->mutex);
    const auto landing = std::find_if(log->frames.begin(), log->frames.end(),
                                      [](const test::RecordedFrame& frame) { return frame.frameNumber == 200; });
    ASSERT_NE(landing, log->frames.end());
    EXPECT_GE(landing->writtenNs, fireNs);
    ASSERT_NE(landing, log->frames.begin());
    EXPECT_LT((landing - 1)->writtenNs, fireNs - 400 * kMs) << "the frames before the seek were not held";
}

}  // namespace
}  // namespace orvelo::engine
