// Two machines in one process over real sockets on loopback, each with its clock channel,
// deadline scheduler, mirror and a simulated player on a device output's frame grid: a play on
// the Primary starts both players at one instant through the handshake, or through the
// Primary's fallback when the Backup never reports ready, relayed seeks and pauses are set for
// one instant on both, and the frame marks and drift beacons between find them in step. The bounds are judged on the
// instants the mirrors computed, which a loaded machine does not move; one host has one boot clock.

#include "LiveMirrorSide.h"
#include "LogLines.h"
#include "Patience.h"

#include "../engine/SyncMachine.h"
#include "log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::LiveMirrorSide;
using test::SimulatedPlayer;
using test::SyncMachine;
using test::turnLoopUntil;
using Case = OSCCommand::Case;
using Kind = SimulatedPlayer::EventKind;

constexpr std::int64_t kMs = 1'000'000;
// Both machines' instants come from one boot clock through the measured offset, which on one
// host is a few microseconds off; this also covers a wall-clock deadline, read twice.
constexpr std::int64_t kSameInstantNs = 5 * kMs;

const OSCCommand kPlay = OSCCommand::plain(Case::play);

class FollowOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        primaryMachine.pairWith(backupMachine);
        ASSERT_EQ(primaryMachine.engine.linkState(), SyncLinkState::connected);
        ASSERT_EQ(backupMachine.engine.linkState(), SyncLinkState::connected);
        const SimulatedPlayer::Setup onDevice{.alignsToFrameGrid = true};
        primary = std::make_unique<LiveMirrorSide>("Primary", primaryMachine.engine, primaryMachine.defaults,
                                                   primaryMachine.folder.path(), onDevice);
        backup = std::make_unique<LiveMirrorSide>("Backup", backupMachine.engine, backupMachine.defaults,
                                                  backupMachine.folder.path(), onDevice);
        std::string failure;
        // The links run on stepped time: their heartbeats go as it moves.
        const auto heartbeats = [this] {
            primaryMachine.time.advance(10ms);
            backupMachine.time.advance(10ms);
        };
        ASSERT_TRUE(test::bringUpFollowing(*primary, *backup, heartbeats, failure)) << failure;
    }

    // Waits until both players have the given kind of event, as many as asked.
    bool bothHave(Kind kind, std::size_t count = 1) {
        return turnLoopUntil(
            [&] {
                return primary->player->eventsOf(kind).size() >= count &&
                       backup->player->eventsOf(kind).size() >= count;
            },
            test::kPatience);
    }

    bool bothRunning() {
        return turnLoopUntil([&] { return primary->player->running() && backup->player->running(); }, test::kPatience);
    }

    static std::int64_t apart(const SimulatedPlayer::Event& a, const SimulatedPlayer::Event& b) {
        return std::abs(a.bootNs - b.bootNs);
    }

    // The application's own scheduler, taken before the machines put their stepped time in.
    Scheduler& mainLoop = appScheduler();
    SyncMachine primaryMachine{QStringLiteral("Primary")};
    SyncMachine backupMachine{QStringLiteral("Backup")};
    // The mirrors and players keep real time.
    AppTimeOverride realTime{machineClock(), mainLoop};
    std::unique_ptr<LiveMirrorSide> primary;
    std::unique_ptr<LiveMirrorSide> backup;
};

TEST_F(FollowOnLoopback, APlayASeekAndAPauseOnThePrimaryAreSetForOneInstantOnBoth) {
    log::Recorder log;
    ASSERT_TRUE(primary->mirror.interceptTransport(kPlay));
    ASSERT_TRUE(bothHave(Kind::playGate));
    const SimulatedPlayer::Event primaryGate = primary->player->eventsOf(Kind::playGate).at(0);
    const SimulatedPlayer::Event backupGate = backup->player->eventsOf(Kind::playGate).at(0);
    EXPECT_LE(apart(primaryGate, backupGate), kSameInstantNs);
    EXPECT_LE(std::abs(primaryGate.wallNs - backupGate.wallNs), kSameInstantNs);
    EXPECT_TRUE(log.contains("[SYNC-RELAY] ready for handshake #1 — telling primary"));
    EXPECT_TRUE(test::lineStartingWith(log, "[SYNC-RELAY] handshake #1 fire (both ready) — "));
    EXPECT_TRUE(test::lineStartingWith(log, "[SYNC-RELAY] playFire #1 — gate in "));
    EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-RELAY] clock not converged"))
        << "the Backup converts with the clock channel's offset";
    ASSERT_TRUE(bothRunning());
    EXPECT_LE(std::abs(primary->player->frame() - backup->player->frame()), 1);

    // While playing, a seek goes on playing and shows its frame at the deadline.
    ASSERT_TRUE(primary->mirror.interceptTransport(OSCCommand::withNumber(Case::gotoSeconds, 20)));
    ASSERT_TRUE(bothHave(Kind::seekGate));
    const SimulatedPlayer::Event primarySeek = primary->player->eventsOf(Kind::seekGate).at(0);
    const SimulatedPlayer::Event backupSeek = backup->player->eventsOf(Kind::seekGate).at(0);
    EXPECT_EQ(primarySeek.text, "frame 500 shows");
    EXPECT_EQ(backupSeek.text, "frame 500 shows");
    EXPECT_LE(apart(primarySeek, backupSeek), kSameInstantNs);
    EXPECT_TRUE(test::lineStartingWith(log, "[SYNC-RELAY] deadline frame-grid aligned (+"));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] sent gotoSeconds(20), both fire in 200 ms"));
    ASSERT_TRUE(turnLoopUntil([&] { return SyncClock::nowNs() > std::max(primarySeek.bootNs, backupSeek.bootNs); },
                              test::kPatience));
    EXPECT_GE(primary->player->frame(), 500);
    EXPECT_LE(std::abs(primary->player->frame() - backup->player->frame()), 1);

    // Past the relay's quiet time the Backup judges the Primary's frame marks and beacons, and
    // finds the two in step.
    const std::size_t marksBefore = primary->marksSent();
    ASSERT_TRUE(turnLoopUntil([&] { return primary->marksSent() >= marksBefore + 7; }, test::kPatience));
    EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-VERIFY]"));
    EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-JOIN]"));
    EXPECT_EQ(backup->drift.beaconAgeSec(), 0) << "the Primary's beacons were heard";
    EXPECT_LE(std::abs(backup->drift.driftFrames()), 1.5);
    EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-DRIFT]")) << "nor does drift enforcement, on the beacons";

    // A pause waits for the deadline on each machine's scheduler.
    ASSERT_TRUE(primary->mirror.interceptTransport(OSCCommand::plain(Case::pause)));
    ASSERT_TRUE(
        turnLoopUntil([&] { return !primary->player->isPlaying() && !backup->player->isPlaying(); }, test::kPatience));
    ASSERT_EQ(primary->scheduled.size(), 1u);
    ASSERT_EQ(backup->scheduled.size(), 1u);
    EXPECT_LE(std::abs(primary->scheduled[0].deadlineNs - backup->scheduled[0].deadlineNs), kSameInstantNs);
    for (const LiveMirrorSide* side : {primary.get(), backup.get()}) {
        EXPECT_GE(side->scheduled[0].ranAtNs, side->scheduled[0].deadlineNs) << "never before its deadline";
        EXPECT_EQ(side->player->commands(), (std::vector<std::string>{"play", "gotoSeconds(20)", "pause"}));
        EXPECT_TRUE(side->player->eventsOf(Kind::gateReleased).empty());
    }
}

TEST_F(FollowOnLoopback, ABackupThatNeverReportsReadyStillStartsWithThePrimaryWhenItFiresAlone) {
    backup->player->setReportsGateReady(false);
    log::Recorder log;
    const std::int64_t pressedAt = SyncClock::nowNs();
    ASSERT_TRUE(primary->mirror.interceptTransport(kPlay));
    ASSERT_TRUE(bothHave(Kind::playGate));
    EXPECT_TRUE(
        test::lineStartingWith(log, "[SYNC-RELAY] handshake #1 fire (fallback — backup never reported ready) — "));
    EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-RELAY] ready for handshake #1"));
    const SimulatedPlayer::Event primaryGate = primary->player->eventsOf(Kind::playGate).at(0);
    const SimulatedPlayer::Event backupGate = backup->player->eventsOf(Kind::playGate).at(0);
    // The fallback fires 700 ms after the press with the fire's 80 ms lead (a timer may come a
    // millisecond early).
    EXPECT_GE(primaryGate.bootNs - pressedAt, 779 * kMs);
    EXPECT_LE(apart(primaryGate, backupGate), kSameInstantNs);
    ASSERT_TRUE(bothRunning());
    EXPECT_TRUE(backup->player->eventsOf(Kind::gateReleased).empty()) << "the fire came before the hold ran out";
}

TEST_F(FollowOnLoopback, AFrameMarkNeverMovesTheBackupToAnotherClipThanThePrimaryPlays) {
    // What the Primary's playlist does while the Backup's rows still wait for its push.
    struct Change {
        const char* name;
        std::function<void(SimulatedPlayer&)> onPrimary;
    };
    const Change changes[] = {
        {"its playing row dragged to the end", [](SimulatedPlayer& player) { player.moveRow(1, 3); }},
        {"a row dragged above the playing one", [](SimulatedPlayer& player) { player.moveRow(3, 1); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::size_t plays = primary->player->eventsOf(Kind::playGate).size() + 1;
        ASSERT_TRUE(primary->mirror.interceptTransport(kPlay));
        ASSERT_TRUE(bothHave(Kind::playGate, plays));
        ASSERT_TRUE(bothRunning());
        const std::vector<std::string> commandsBefore = backup->player->commands();

        log::Recorder log;
        change.onPrimary(*primary->player);
        // Past the relay's quiet time, several marks name the Primary's clip by its new row.
        const std::size_t marksBefore = primary->marksSent();
        ASSERT_TRUE(turnLoopUntil([&] { return primary->marksSent() >= marksBefore + 8; }, test::kPatience));
        EXPECT_EQ(backup->player->clip(), primary->player->clip());
        EXPECT_EQ(backup->player->commands(), commandsBefore) << "nothing loaded, nothing cut";
        EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-JOIN]"));
        EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-RELAY] clip mismatch"));
        EXPECT_LE(std::abs(primary->player->frame() - backup->player->frame()), 1);

        // The push reorders the Backup's rows the same way; it still has nothing to do.
        change.onPrimary(*backup->player);
        const std::size_t marksAfterPush = primary->marksSent();
        ASSERT_TRUE(turnLoopUntil([&] { return primary->marksSent() >= marksAfterPush + 3; }, test::kPatience));
        EXPECT_EQ(backup->player->commands(), commandsBefore);
        EXPECT_EQ(backup->player->row(), primary->player->row());

        ASSERT_TRUE(primary->mirror.interceptTransport(OSCCommand::plain(Case::pause)));
        ASSERT_TRUE(turnLoopUntil([&] { return !primary->player->isPlaying() && !backup->player->isPlaying(); },
                                  test::kPatience));
    }
}

TEST_F(FollowOnLoopback, AMarkOfAClipTheBackupDoesNotHoldYetIsWaitedOutNotLoaded) {
    ASSERT_TRUE(primary->mirror.interceptTransport(kPlay));
    ASSERT_TRUE(bothHave(Kind::playGate));
    ASSERT_TRUE(bothRunning());
    const std::vector<std::string> commandsBefore = backup->player->commands();

    log::Recorder log;
    // A clip added on the Primary and shown there before the push carries its row here.
    primary->player->insertRow(9, 2);
    primary->player->showClip(9);
    const std::size_t marksBefore = primary->marksSent();
    ASSERT_TRUE(turnLoopUntil([&] { return primary->marksSent() >= marksBefore + 8; }, test::kPatience));
    EXPECT_EQ(backup->player->clip(), 1);
    EXPECT_EQ(backup->player->commands(), commandsBefore);
    EXPECT_EQ(std::ranges::count_if(
                  log.lines(),
                  [](const std::string& line) { return line.starts_with("[SYNC-RELAY] frame mark names a clip"); }),
              1)
        << "one line for the wait, however many marks";
    EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-JOIN]"));
}

// The clips a player loaded from its events on.
std::vector<std::string> clipsLoaded(const SimulatedPlayer& player, std::size_t fromEvent) {
    std::vector<std::string> clips;
    const std::vector<SimulatedPlayer::Event>& events = player.events();
    for (std::size_t index = fromEvent; index < events.size(); ++index) {
        if (events[index].kind == Kind::loaded) clips.push_back(events[index].text);
    }
    return clips;
}

std::string clipText(std::optional<qint64> clip) { return "clip " + std::to_string(clip.value_or(0)); }

TEST_F(FollowOnLoopback, ACommandRelayedAfterAReorderLoadsThePrimarysClipOnTheBackupNeverAnother) {
    // Both machines start with clips 1 to 3 in rows 1 to 3; the Primary drags a row and, before
    // its push reorders the Backup's rows, sends the command.
    struct Reorder {
        const char* name;
        qint64 startClip;
        qint64 dragFrom;
        qint64 dragTo;
        OSCCommand command;
    };
    const Reorder cases[] = {
        {"a load by number of the row dragged to the top", 1, 3, 1, OSCCommand::withInteger(Case::loadIndex, 1)},
        {"the next clip after a row dragged below the loaded one", 1, 3, 2, OSCCommand::plain(Case::clipNext)},
        {"the previous clip after the loaded row was dragged down", 2, 2, 3, OSCCommand::plain(Case::clipPrev)},
        {"a cue to the start of the loaded clip after its row moved", 1, 1, 3, OSCCommand::plain(Case::jumpToStart)},
    };
    for (const Reorder& change : cases) {
        SCOPED_TRACE(change.name);
        primary->player->showClip(change.startClip);
        backup->player->showClip(change.startClip);
        const std::size_t primaryCommands = primary->player->commands().size();
        const std::size_t backupEvents = backup->player->events().size();
        const std::size_t backupCommands = backup->player->commands().size();

        log::Recorder log;
        primary->player->moveRow(change.dragFrom, change.dragTo);
        ASSERT_TRUE(primary->mirror.interceptTransport(change.command));
        ASSERT_TRUE(turnLoopUntil(
            [&] {
                return primary->player->commands().size() > primaryCommands &&
                       backup->player->commands().size() > backupCommands;
            },
            test::kPatience));
        const std::vector<std::string> loaded = clipsLoaded(*backup->player, backupEvents);
        EXPECT_TRUE(std::ranges::all_of(loaded, [&](const std::string& clip) {
            return clip == clipText(primary->player->clip());
        })) << testing::PrintToString(loaded);
        EXPECT_EQ(backup->player->clip(), primary->player->clip());
        EXPECT_FALSE(test::lineStartingWith(log, "[SYNC-RELAY] clip mismatch"));

        // The Primary drags the row back: both hold their rows as at the start for the next case.
        primary->player->moveRow(change.dragTo, change.dragFrom);
    }
}

TEST_F(FollowOnLoopback, ARelayedLoadOfAClipTheBackupDoesNotHoldYetWaitsForThePrimarysProject) {
    // A clip added on the Primary and loaded there before its push carries the row here.
    struct Addition {
        const char* name;
        qint64 newClip;
        bool pushBringsTheRow;
        // A load by number the Primary sends while the first waits, of a clip both hold.
        std::optional<qint64> thenLoads;
        std::optional<qint64> backupLoads;
        // What becomes of the held load, or the push's line when nothing is held any more.
        const char* lastLine;
    };
    const Addition cases[] = {
        {"the push brings the row", 9, true, std::nullopt, 9, "[SYNC-RELAY] held loadIndex(1) runs now"},
        {"the push lacks the row", 8, false, std::nullopt, std::nullopt,
         "[SYNC-RELAY] held loadIndex(1) dropped — the Primary's project does not hold the clip it names"},
        // The Primary's rows are 7, 8, 9, 1, 2, 3 by now; the Backup's 9, 1, 2, 3.
        {"a newer command replaces the held one", 7, true, 3, 9, "[SYNC-MIRROR] applied project rev"},
    };
    for (const Addition& added : cases) {
        SCOPED_TRACE(added.name);
        const std::optional<qint64> backupClip = backup->player->clip();
        const std::size_t backupEvents = backup->player->events().size();
        const std::size_t primaryCommands = primary->player->commands().size();

        log::Recorder log;
        primary->player->insertRow(added.newClip, 1);
        ASSERT_TRUE(primary->mirror.interceptTransport(OSCCommand::withInteger(Case::loadIndex, 1)));
        ASSERT_TRUE(turnLoopUntil(
            [&] {
                return primary->player->commands().size() > primaryCommands &&
                       test::lineStartingWith(log, "[SYNC-RELAY] loadIndex(1) held — ");
            },
            test::kPatience));
        EXPECT_EQ(primary->player->clip(), added.newClip);
        EXPECT_EQ(backup->player->clip(), backupClip) << "nothing loaded while the rows wait";
        if (added.thenLoads) {
            ASSERT_TRUE(primary->mirror.interceptTransport(OSCCommand::withInteger(Case::loadIndex, *added.thenLoads)));
            ASSERT_TRUE(
                turnLoopUntil([&] { return !clipsLoaded(*backup->player, backupEvents).empty(); }, test::kPatience));
        }

        if (added.pushBringsTheRow) backup->player->insertRow(added.newClip, 1);
        primary->mirror.pushIfPrimary(true, true);
        // A held command runs at its deadline, long past by now: on the next turn.
        ASSERT_TRUE(turnLoopUntil(
            [&] {
                return test::lineStartingWith(log, added.lastLine) &&
                       (!added.backupLoads || !clipsLoaded(*backup->player, backupEvents).empty());
            },
            test::kPatience));
        EXPECT_EQ(clipsLoaded(*backup->player, backupEvents),
                  added.backupLoads ? std::vector{clipText(added.backupLoads)} : std::vector<std::string>{});
        EXPECT_EQ(std::ranges::count_if(
                      log.lines(),
                      [](const std::string& line) { return line.starts_with("[SYNC-RELAY] loadIndex(1) held — "); }),
                  1);
        EXPECT_EQ(std::ranges::count_if(log.lines(),
                                        [](const std::string& line) { return line.starts_with("[SYNC-RELAY] held "); }),
                  added.thenLoads ? 0 : 1)
            << "a held command runs or is dropped once, and not at all once replaced";
    }
}

TEST_F(FollowOnLoopback, ARelayFromAnOlderPrimaryNamesItsClipsByRowNumber) {
    // Relays without the rows' ids, as an older Primary sends them.
    struct OlderRelay {
        const char* name;
        SyncMessage::Relay relay;
        std::vector<std::string> loads;
        std::string lastCommand;
    };
    const OlderRelay cases[] = {
        {"a load by number", {.cmd = OSCCommand::withInteger(Case::loadIndex, 2)}, {"clip 2"}, "loadIndex(2)"},
        {"a cue on another row",
         {.cmd = OSCCommand::plain(Case::jumpToStart), .clipIndex = 3},
         {"clip 3"},
         "jumpToStart"},
        {"a cue on the loaded row", {.cmd = OSCCommand::plain(Case::jumpToStart), .clipIndex = 3}, {}, "jumpToStart"},
    };
    for (const OlderRelay& old : cases) {
        SCOPED_TRACE(old.name);
        const std::size_t backupEvents = backup->player->events().size();
        const std::size_t backupCommands = backup->player->commands().size();
        // Without a deadline it runs on receipt.
        backup->mirror.handle(SyncMessage{old.relay});
        ASSERT_GT(backup->player->commands().size(), backupCommands);
        EXPECT_EQ(clipsLoaded(*backup->player, backupEvents), old.loads);
        EXPECT_EQ(backup->player->commands().back(), old.lastCommand);
    }
}

}  // namespace
}  // namespace orvelo
