// The start gate armed through the C interface: the first frame of a play reaches the
// output at the armed instant, a held gate reports ready and waits for its instant, a
// cancelled gate lets play start at once, a gate armed for the next seek holds only
// that seek's frames, paused or playing, and a seek that reaches its instant late lands
// where the instant's timeline has got to.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "PlaybackTestSupport.h"
#include "SchedulingJitterProbe.h"
#include "engine/api/PlayerApiSupport.h"
#include "engine/base/EngineClock.h"
#include "engine/playback/PlayerParts.h"
#include "engine/player_api.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;
using test::tenSecondClip;
using test::twoSecondClip;

constexpr int64_t kMs = 1'000'000;

// A released start has left well after its instant when it is this late: the bound only
// tells a gate that was kept from one that held on, and says nothing of speed.
constexpr int64_t kLateBoundNs = 500 * kMs;

int64_t firstWrittenNs(test::RecordingSinkLog& log) {
    std::lock_guard lock(log.mutex);
    return log.frames.empty() ? 0 : log.frames.front().writtenNs;
}

// The first write of that frame, if the sink has had it.
std::optional<test::RecordedFrame> firstWriteOf(test::RecordingSinkLog& log, int64_t frameNumber) {
    const std::vector<test::RecordedFrame> frames = log.framesSnapshot();
    const auto found = std::find_if(frames.begin(), frames.end(),
                                    [&](const test::RecordedFrame& frame) { return frame.frameNumber == frameNumber; });
    if (found == frames.end()) return std::nullopt;
    return *found;
}

size_t linesWith(const log::Recorder& recorder, std::string_view part) {
    const std::vector<std::string> lines = recorder.lines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// A frame that waited at the gate left no earlier than its instant, and later only by the
// bound and what the machine held the engine's threads back after the instant (the frame
// was ready at the gate by then, so what came before counts for nothing).
void expectLeftAt(int64_t writtenNs, int64_t instantNs, const orvelo::test::SchedulingJitterProbe& probe) {
    EXPECT_GE(writtenNs, instantNs) << "left " << (instantNs - writtenNs) / kMs << " ms before its instant";
    const int64_t heldBack = probe.summedWaitBetween(instantNs, std::max(instantNs, writtenNs)).count();
    EXPECT_LT(writtenNs - instantNs, kLateBoundNs + heldBack)
        << "held " << (writtenNs - instantNs) / kMs << " ms past it, the machine held the engine back "
        << heldBack / kMs << " ms after it";
}

// The ten-second clip playing into a recording sink at 25 fps, its first frames written.
struct PlayingClip {
    VideoFilePlayer player;
    std::shared_ptr<test::RecordingSinkLog> log = std::make_shared<test::RecordingSinkLog>();
    orvelo_player* handle = nullptr;

    void start() {
        player.parts().sink.installOpened(std::make_unique<test::RecordingPreviewSink>(25.0, log));
        ASSERT_TRUE(player.loadVideoFile(tenSecondClip()));
        handle = handleFor(&player);
        ASSERT_TRUE(player_play(handle));
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*log) >= 5; }));
    }
};

std::atomic<int> gateReadyReports{0};
void countGateReady() { ++gateReadyReports; }

TEST(StartGateArming, ArmedInstantWritesTheFirstFrameAtIt) {
    // The instant is armed ahead of the time the play takes to reach the gate; where the
    // machine keeps the play from reaching it in time, the gate reports it already past, and
    // the case runs again with an instant further ahead.
    for (auto lead = 300ms;; lead *= 2) {
        auto recorded = test::loadWithRecordingSink(twoSecondClip());
        ASSERT_TRUE(recorded.player);
        orvelo_player* handle = handleFor(recorded.player.get());
        log::Recorder recorder;
        const orvelo::test::SchedulingJitterProbe probe;
        const int64_t fireNs = player_clock_now_ns() + std::chrono::nanoseconds(lead).count();
        player_arm_start_gate(handle, fireNs);
        ASSERT_TRUE(player_play(handle));
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }));
        player_stop(handle);
        EXPECT_GE(firstWrittenNs(*recorded.log), fireNs);
        // Late by no fault of the gate: the play reached it after the instant, or the first
        // frame was decoded only after it.
        if (test::loggedWith(recorder, "[SYNC-DIAG] cold start gate was already past") ||
            test::loggedWith(recorder, "[SYNC-DIAG] cold start gate opened before the first frame was decoded")) {
            if (lead < 2400ms) continue;
            GTEST_SKIP() << "not judged: the first frame was ready at the gate only after " << lead.count()
                         << " ms on this machine";
        }
        EXPECT_TRUE(test::loggedWith(recorder, "[SYNC-DIAG] cold start gate released wall="));
        expectLeftAt(firstWrittenNs(*recorded.log), fireNs, probe);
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
    ASSERT_TRUE(test::waitUntil([] { return gateReadyReports.load() == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(test::writtenCount(*recorded.log), 0u) << "a held gate lets nothing out before its instant";

    // The primed frame waits at the gate: whenever the instant is armed, it leaves at it.
    const orvelo::test::SchedulingJitterProbe probe;
    const int64_t fireNs = player_clock_now_ns() + 200 * kMs;
    player_arm_start_gate(handle, fireNs);
    ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }));
    player_stop(handle);
    player_set_gate_ready_callback(handle, nullptr);
    expectLeftAt(firstWrittenNs(*recorded.log), fireNs, probe);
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
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*recorded.log) > 0; }));
        player_stop(handle);
        EXPECT_FALSE(test::loggedWith(recorder, "holding for")) << "the cancelled gate held the play";
        // Well inside the hold's 2.5 s release, but for what the machine held the play back.
        EXPECT_LT(firstWrittenNs(*recorded.log) - playNs, 2000 * kMs + probe.longestTotalWait().count())
            << "held back " << probe.longestTotalWait().count() / kMs << " ms";
    }
}

TEST(StartGateArming, GateArmedForTheNextSeekHoldsOnlyThatSeeksFrames) {
    // As with a play: a seek that reached the gate after its instant is tried again further ahead.
    for (int64_t lead = 800 * kMs;; lead *= 2) {
        PlayingClip playing;
        ASSERT_NO_FATAL_FAILURE(playing.start());

        log::Recorder recorder;
        const orvelo::test::SchedulingJitterProbe probe;
        const int64_t fireNs = player_clock_now_ns() + lead;
        player_arm_start_gate_after_seek(playing.handle, fireNs);
        // The second frame written from here on came to the gate after it was armed.
        const size_t armedAt = test::writtenCount(*playing.log);
        ASSERT_TRUE(test::waitUntil([&] { return test::writtenCount(*playing.log) > armedAt + 1; }));
        EXPECT_EQ(linesWith(recorder, "holding for start gate"), 0u)
            << "a frame of the generation before the seek waited at the gate";

        ASSERT_TRUE(player_seek_to_frame(playing.handle, 200));
        ASSERT_TRUE(test::waitUntil([&] { return playing.player.getCurrentFrameNumber() >= 203; }));
        player_stop(playing.handle);

        // A landing that came late moves on past the sought frame: tried again further ahead.
        if (test::loggedWith(recorder, "[SYNC-DIAG] resume gate was already past")) {
            if (lead < 6400 * kMs) continue;
            GTEST_SKIP() << "not judged: the seek reached the gate only after " << lead / kMs << " ms on this machine";
        }
        const std::optional<test::RecordedFrame> landing = firstWriteOf(*playing.log, 200);
        ASSERT_TRUE(landing);
        EXPECT_GE(landing->writtenNs, fireNs);
        EXPECT_EQ(linesWith(recorder, "holding for start gate"), 1u) << "only the landing waited at the gate";
        expectLeftAt(landing->writtenNs, fireNs, probe);
        return;
    }
}

TEST(StartGateArming, AGateArmedForASeekWhilePausedHoldsItsLanding) {
    // As a paired machine's seek made while paused: the sought frame shows at the instant.
    for (int64_t lead = 800 * kMs;; lead *= 2) {
        PlayingClip playing;
        ASSERT_NO_FATAL_FAILURE(playing.start());
        ASSERT_TRUE(player_pause(playing.handle));
        ASSERT_TRUE(test::waitUntil([&] { return playing.player.isPaused(); }));

        log::Recorder recorder;
        const orvelo::test::SchedulingJitterProbe probe;
        const int64_t fireNs = player_clock_now_ns() + lead;
        player_arm_start_gate_after_seek(playing.handle, fireNs);
        ASSERT_TRUE(player_seek_to_frame(playing.handle, 200));
        ASSERT_TRUE(test::waitUntil([&] { return firstWriteOf(*playing.log, 200).has_value(); }));
        player_stop(playing.handle);

        if (test::loggedWith(recorder, "[SYNC-DIAG] paused seek gate was already past")) {
            if (lead < 6400 * kMs) continue;
            GTEST_SKIP() << "not judged: the seek reached the gate only after " << lead / kMs << " ms on this machine";
        }
        const std::optional<test::RecordedFrame> landing = firstWriteOf(*playing.log, 200);
        ASSERT_TRUE(landing);
        expectLeftAt(landing->writtenNs, fireNs, probe);
        return;
    }
}

TEST(StartGateArming, ASeekThatReachesItsInstantLateLandsOnTheFrameTheInstantHasReached) {
    // A Backup handed a seek after the instant both outputs land it at: its landing skips the
    // frames the Primary has shown since, rather than trailing it by them. Judged on runs
    // where the machine kept the engine's threads running to within a frame.
    const int64_t period = int64_t(1e9 / 25);
    for (const int64_t pastBy : {3 * period, 8 * period}) {
        SCOPED_TRACE(std::to_string(pastBy / period) + " frames past");
        PlayingClip playing;
        ASSERT_NO_FATAL_FAILURE(playing.start());

        log::Recorder recorder;
        const orvelo::test::SchedulingJitterProbe probe;
        const int64_t fireNs = player_clock_now_ns() - pastBy;
        player_arm_start_gate_after_seek(playing.handle, fireNs);
        const size_t before = test::writtenCount(*playing.log);
        ASSERT_TRUE(player_seek_to_frame(playing.handle, 100));
        ASSERT_TRUE(test::waitUntil([&] { return playing.player.getCurrentFrameNumber() >= 120; }));
        player_stop(playing.handle);

        ASSERT_TRUE(test::loggedWith(recorder, "[SYNC-DIAG] resume gate was already past"));
        const std::vector<test::RecordedFrame> frames = playing.log->framesSnapshot();
        const auto landing = std::find_if(
            frames.begin() + std::ptrdiff_t(before), frames.end(),
            [](const test::RecordedFrame& frame) { return frame.frameNumber >= 100 && frame.frameNumber < 150; });
        ASSERT_NE(landing, frames.end());
        // The frame the instant's timeline had reached when the landing was written.
        const double reached = 100 + double(landing->writtenNs - fireNs) / double(period);
        EXPECT_LE(double(landing->frameNumber), reached + 1) << "landed ahead of the instant's timeline";
        if (probe.longestTotalWait().count() < period) {
            EXPECT_GE(double(landing->frameNumber), reached - 1)
                << "landed on " << landing->frameNumber << ", " << reached - double(landing->frameNumber)
                << " frames behind the instant's timeline";
        }
        // Every frame after the landing follows it in order.
        for (auto next = landing + 1; next != frames.end(); ++next)
            ASSERT_EQ(next->frameNumber, std::prev(next)->frameNumber + 1);
    }
}

}  // namespace
}  // namespace orvelo::engine
