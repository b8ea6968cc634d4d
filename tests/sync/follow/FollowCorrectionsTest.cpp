// A following Backup whose player goes wrong is brought back onto the Primary's frame by the
// frame marks: a cut for a frame offset, a join for another clip or a stop, parking when the
// Primary parks; under local control nothing is corrected, and following again rejoins. Two
// mirrors and simulated players on one stepped clock.

#include "LogLines.h"
#include "SteppedFollowPair.h"

#include "log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::SteppedFollowPair;

// The marks come twice a second, a cut needs two in a row and shows its frame 350 ms on, a
// join starts at most 1.5 s on.
constexpr auto kCorrected = 4s;

void expectInStep(const SteppedFollowPair& pair) {
    EXPECT_EQ(pair.backup.player->clip(), pair.primary.player->clip());
    EXPECT_EQ(pair.backup.player->running(), pair.primary.player->running());
    EXPECT_LE(std::abs(pair.backup.player->frame() - pair.primary.player->frame()), 1)
        << "Primary on " << pair.primary.player->frame() << ", Backup on " << pair.backup.player->frame();
}

// How far off the cut's line found the Backup, in frames.
double cutError(const log::Recorder& log) {
    const std::optional<std::string> line = test::lineStartingWith(log, "[SYNC-VERIFY] backup off by ");
    double frames = 0;
    if (!line || std::sscanf(line->c_str(), "[SYNC-VERIFY] backup off by %lf frames", &frames) != 1) {
        ADD_FAILURE() << "no corrective cut";
    }
    return frames;
}

TEST(FollowCorrections, AFollowingBackupThatGoesWrongIsBroughtBackOntoThePrimarysFrame) {
    struct Fault {
        const char* name;
        std::function<void(SteppedFollowPair&)> inject;
        // How the correction begins in the log.
        const char* correction;
    };
    const Fault faults[] = {
        {"five frames ahead", [](SteppedFollowPair& pair) { pair.backup.player->slip(5); },
         "[SYNC-VERIFY] backup off by "},
        {"three frames behind", [](SteppedFollowPair& pair) { pair.backup.player->slip(-3); },
         "[SYNC-VERIFY] backup off by -"},
        {"on another clip", [](SteppedFollowPair& pair) { pair.backup.player->showClip(2); },
         "[SYNC-JOIN] primary playing (clip 1), we are on another clip (off by "},
        {"stopped by itself", [](SteppedFollowPair& pair) { pair.backup.player->pauseByItself(); },
         "[SYNC-JOIN] primary playing, we are parked (off by "},
        {"playing on while the Primary parked", [](SteppedFollowPair& pair) { pair.primary.player->pauseByItself(); },
         "[SYNC-JOIN] primary parked on frame "},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        SteppedFollowPair pair;
        pair.playBoth();
        ASSERT_TRUE(pair.primary.player->running());
        expectInStep(pair);
        const std::size_t commandsBefore = pair.backup.player->commands().size();

        log::Recorder log;
        fault.inject(pair);
        pair.advance(kCorrected);
        EXPECT_TRUE(test::lineStartingWith(log, fault.correction));
        EXPECT_GT(pair.backup.player->commands().size(), commandsBefore);
        expectInStep(pair);
        // Corrected once: the marks since find nothing to do.
        pair.advance(kCorrected);
        EXPECT_EQ(log.linesTagged("[SYNC-VERIFY]").size() + log.linesTagged("[SYNC-JOIN]").size(), 1u);
        expectInStep(pair);
    }
}

TEST(FollowCorrections, ACutMovesThePlayheadByTheErrorAndTheJoinsLoadAndStartThroughTheGate) {
    {
        SCOPED_TRACE("cut");
        SteppedFollowPair pair;
        pair.playBoth();
        log::Recorder log;
        pair.backup.player->slip(5);
        pair.advance(kCorrected);
        EXPECT_NEAR(cutError(log), 5, 1);
        // Playback went on through the cut: the new frame waited for the grid instant.
        EXPECT_EQ(pair.backup.player->eventsOf(test::SimulatedPlayer::EventKind::seekGate).size(), 1u);
        EXPECT_TRUE(pair.backup.player->running());
    }
    {
        SCOPED_TRACE("join on another clip");
        SteppedFollowPair pair;
        pair.playBoth();
        log::Recorder log;
        pair.backup.player->showClip(3);
        pair.advance(kCorrected);
        EXPECT_TRUE(test::lineStartingWith(log, "[SYNC-RELAY] clip mismatch — loading clip 1 before gotoSeconds("));
        const std::vector<std::string> commands = pair.backup.player->commands();
        ASSERT_GE(commands.size(), 3u);
        EXPECT_EQ(commands[commands.size() - 3], "loadIndex(1)");
        EXPECT_TRUE(commands[commands.size() - 2].starts_with("gotoSeconds("));
        EXPECT_EQ(commands.back(), "play");
        EXPECT_EQ(pair.backup.player->eventsOf(test::SimulatedPlayer::EventKind::playGate).size(), 2u)
            << "the handshake's gate, then the join's";
    }
    {
        SCOPED_TRACE("park");
        SteppedFollowPair pair;
        pair.playBoth();
        log::Recorder log;
        pair.primary.player->pauseByItself();
        pair.advance(kCorrected);
        const std::string parked = "[SYNC-JOIN] primary parked on frame " +
                                   std::to_string(pair.primary.player->frame()) + " — pausing and parking here too";
        EXPECT_TRUE(log.contains(parked));
        EXPECT_EQ(pair.backup.player->frame(), pair.primary.player->frame());
    }
}

TEST(FollowCorrections, ACutNeverLeavesTheBackupFurtherOffThanItFoundIt) {
    // The Backup's reader seeks quickly when idle and slowly under load, meanwhile its engine
    // plays on the frames it had decoded ahead; it is found off by some frames, ahead or behind.
    struct Case {
        std::chrono::milliseconds seekTime;
        std::int64_t slip;
        std::int64_t framesDecodedAhead;
        // The frames decoded ahead run out this many frames before the cut's frame shows, and
        // the last of them holds for as long: the error may grow by that much.
        std::int64_t framesShort;
        // It has sought before, so that its seeks' time is known.
        bool soughtBefore = true;
    };
    // A cut's frame shows 350 ms ahead, or a seek's time and a frame when that is longer (under
    // 19 frames at 25 fps for a 700 ms seek), and its seek starts that long before. A Backup
    // that has not sought yet starts it at once, 350 ms (9 frames) ahead.
    const Case cases[] = {{100ms, -3, 16, 0}, {100ms, 4, 16, 0}, {700ms, -3, 24, 0},        {700ms, 4, 24, 0},
                          {700ms, -3, 16, 3}, {700ms, 4, 16, 3}, {100ms, -3, 16, 0, false}, {100ms, 4, 16, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seeks take " << c.seekTime.count() << " ms, off by " << c.slip << ", "
                                        << c.framesDecodedAhead << " frames decoded ahead"
                                        << (c.soughtBefore ? "" : ", no seek before"));
        SteppedFollowPair pair{{.backupSeekTime = c.seekTime, .backupFramesDecodedAhead = c.framesDecodedAhead}};
        // A seek while parked tells the Backup how long its seeks take.
        if (c.soughtBefore) {
            pair.primary.mirror.interceptTransport(OSCCommand::withNumber(OSCCommand::Case::gotoSeconds, 2.0));
            pair.advance(1s);
        }
        pair.playBoth();
        expectInStep(pair);

        log::Recorder log;
        pair.backup.player->slip(c.slip);
        // Read both pictures every 10 ms: how long the Backup's picture stood still at most,
        // and how far off it was once its cut's frame had shown.
        constexpr auto kStep = 10ms;
        std::int64_t heldFrame = pair.backup.player->frame();
        auto held = 0ms;
        auto longestHold = 0ms;
        std::int64_t worstAfterLanding = 0;
        std::int64_t worstError = 0;
        for (auto passed = 0ms; passed < 2 * kCorrected; passed += kStep) {
            pair.advance(kStep);
            const std::int64_t shown = pair.backup.player->frame();
            worstError = std::max(worstError, std::abs(shown - pair.primary.player->frame()));
            held = shown == heldFrame ? held + kStep : 0ms;
            heldFrame = shown;
            longestHold = std::max(longestHold, held);
            const std::vector<test::SimulatedPlayer::Event> gates =
                pair.backup.player->eventsOf(test::SimulatedPlayer::EventKind::seekGate);
            const bool landed =
                !gates.empty() &&
                pair.backup.syncTime.localNowNs() >= gates.back().bootNs + std::chrono::nanoseconds(c.seekTime).count();
            if (landed) {
                worstAfterLanding = std::max(worstAfterLanding, std::abs(shown - pair.primary.player->frame()));
            }
        }
        EXPECT_NEAR(cutError(log), double(c.slip), 1);
        EXPECT_LE(worstAfterLanding, 1) << "once landed, on the Primary's frame";
        // A frame period (40 ms) stands still anyway, and the cut's seek starts a frame early.
        EXPECT_LE(longestHold, c.seekTime + 3 * 40ms) << "the picture held no longer than the seek needs";
        EXPECT_LE(worstError, std::abs(c.slip) + c.framesShort) << "the cut left the Backup further off than it was";
        expectInStep(pair);
    }
}

// Each correction of the Backup's playhead, by the frame marks or by drift enforcement, with
// the local instant its line was logged, in order.
std::vector<std::int64_t> correctionsWhile(SteppedFollowPair& pair, std::chrono::milliseconds span) {
    log::Recorder log;
    std::vector<std::int64_t> instants;
    for (auto passed = 0ms; passed < span; passed += 20ms) {
        pair.advance(20ms);
        const auto count = std::ranges::count_if(log.lines(), test::isCorrectionLine);
        while (std::ssize(instants) < count) instants.push_back(pair.backup.syncTime.localNowNs());
    }
    return instants;
}

TEST(FollowCorrections, MarksAndDriftEnforcementCorrectAFaultOnceAndLetEachOthersCorrectionSettle) {
    constexpr std::int64_t kSettleNs = 3'000'000'000;
    // Marks come every 0.5 s and beacons every second: the fault falls at each point between.
    const std::int64_t slips[] = {5, -3, 12, -40};
    for (const std::int64_t slip : slips)
        for (auto phase = 0ms; phase < 1000ms; phase += 100ms) {
            SCOPED_TRACE(testing::Message() << slip << " frames, " << phase.count() << " ms into the second");
            SteppedFollowPair pair{{.beacons = true}};
            pair.playBoth();
            // Both correctors past the play's quiet time, the beacons heard.
            pair.advance(4s + phase);
            ASSERT_EQ(pair.backup.drift.beaconAgeSec(), 0);
            pair.backup.player->slip(slip);
            const std::vector<std::int64_t> corrections = correctionsWhile(pair, 12s);
            ASSERT_FALSE(corrections.empty());
            for (std::size_t next = 1; next < corrections.size(); ++next) {
                EXPECT_GT(corrections[next] - corrections[next - 1], kSettleNs) << "correction " << next;
            }
            expectInStep(pair);
            EXPECT_LE(std::abs(pair.backup.drift.seekBiasFrames()), 1.0) << "no landing learned another's error";
        }
}

TEST(FollowCorrections, UnderLocalControlNothingIsCorrectedAndFollowingAgainRejoins) {
    struct Rejoin {
        const char* name;
        std::function<void(SteppedFollowPair&)> follow;
        // What the Backup logs on the way, if anything.
        const char* logged;
    };
    const Rejoin rejoins[] = {
        {"the Backup's operator follows again",
         [](SteppedFollowPair& pair) { pair.backup.mirror.setLocalControl(false); }, nullptr},
        {"the Primary asks its Backup to mirror",
         [](SteppedFollowPair& pair) { pair.primary.mirror.requestMirrorFromPrimary(); },
         "[SYNC-RELAY] primary asked mirrorControl(1)"},
    };
    for (const Rejoin& rejoin : rejoins) {
        SCOPED_TRACE(rejoin.name);
        SteppedFollowPair pair;
        pair.playBoth();
        pair.backup.mirror.setLocalControl(true);
        pair.advance(500ms);
        EXPECT_FALSE(pair.primary.engine.peerMirroring()) << "the Backup's heartbeat says so";

        log::Recorder log;
        const std::size_t commandsBefore = pair.backup.player->commands().size();
        pair.backup.player->slip(5);
        pair.advance(2 * kCorrected);
        EXPECT_EQ(pair.backup.player->commands().size(), commandsBefore);
        EXPECT_TRUE(log.linesTagged("[SYNC-VERIFY]").empty());
        EXPECT_NEAR(pair.backup.player->frame() - pair.primary.player->frame(), 5, 1);

        rejoin.follow(pair);
        pair.advance(kCorrected);
        EXPECT_FALSE(pair.backup.mirror.localControl());
        if (rejoin.logged) {
            EXPECT_TRUE(log.contains(rejoin.logged));
        }
        EXPECT_NEAR(cutError(log), 5, 1);
        expectInStep(pair);
    }
}

}  // namespace
}  // namespace orvelo
