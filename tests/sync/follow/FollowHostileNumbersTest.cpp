// A relay, a play fire or a frame mark whose numbers no sound Primary sends, arriving at a
// following Backup while both play: nothing is run on the Backup's player, both play on in
// step, and the Backup still follows afterwards. (A relay whose deadline has passed, however
// long ago, runs at once, as a late one does.)

#include "SteppedFollowPair.h"

#include "log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::SteppedFollowPair;
using Case = OSCCommand::Case;

// The ends of the 64-bit range: one more than kMost, one less than kLeast or the negation of
// kLeast already overflows, so arithmetic on a received instant or frame has no room at all.
constexpr qint64 kMost = std::numeric_limits<qint64>::max();
constexpr qint64 kLeast = std::numeric_limits<qint64>::min();
// Finite, so a test for infinity or NaN lets it through, yet a mere conversion by 1000 turns it
// into infinity.
constexpr double kHuge = 1e308;

SyncMessage relayOf(OSCCommand command, std::optional<qint64> atPrimaryNs, std::optional<qint64> atWallNs,
                    std::optional<double> leadMs, std::optional<double> behindSec) {
    SyncMessage::Relay relay;
    relay.cmd = std::move(command);
    relay.atPrimaryNs = atPrimaryNs;
    relay.atWallNs = atWallNs;
    relay.leadMs = leadMs;
    relay.behindSec = behindSec;
    // Clip 1 is the one the pair plays, so the relay asks for no change of clip and only its
    // numbers are out of range.
    relay.clipIndex = 1;
    return SyncMessage{relay};
}

// A mark of the playing Primary as it would send it now, with one thing changed.
SyncMessage markOf(const SteppedFollowPair& pair, const std::function<void(SyncMessage::FrameMark&)>& change) {
    // The values go in by position, so they depend on the order in which FrameMark declares its
    // members. Frame and wall time are read at the call, which makes the mark fresh and in step
    // until the change is applied.
    SyncMessage::FrameMark mark{
        pair.primary.player->frame(), pair.primary.syncTime.wallNowNs(), 25, true, 1, false, {}};
    change(mark);
    return SyncMessage{mark};
}

TEST(FollowHostileNumbers, AFollowingBackupRunsNothingOnNumbersNoSoundPrimarySends) {
    const OSCCommand pause = OSCCommand::plain(Case::pause);
    const OSCCommand play = OSCCommand::plain(Case::play);
    struct Hostile {
        const char* name;
        std::function<SyncMessage(const SteppedFollowPair&)> message;
    };
    // Each message is built from the running pair, because a mark has to carry the Primary's
    // current frame; relays and fires ignore the argument.
    const Hostile hostiles[] = {
        {"a pause at the end of time", [&](auto&) { return relayOf(pause, kMost, kMost, kHuge, kHuge); }},
        {"a play at the end of time", [&](auto&) { return relayOf(play, kMost, kMost, kHuge, kHuge); }},
        {"a fire at the start of time",
         [](auto&) {
             // The number is one a real handshake carries, so here only the two instants are
             // absurd.
             return SyncMessage{SyncMessage::PlayFire{1, kLeast, kLeast}};
         }},
        {"a fire at the end of time",
         [](auto&) {
             return SyncMessage{SyncMessage::PlayFire{kMost, kMost, kMost}};
         }},
        {"a fire of no number",
         [](auto&) {
             return SyncMessage{SyncMessage::PlayFire{-1, -1, -1}};
         }},
        {"a mark on the last frame there is", [](auto& p) { return markOf(p, [](auto& m) { m.frame = kMost; }); }},
        {"a mark on the first frame there is", [](auto& p) { return markOf(p, [](auto& m) { m.frame = kLeast; }); }},
        {"a mark on a frame before the clip", [](auto& p) { return markOf(p, [](auto& m) { m.frame = -1'000'000; }); }},
        {"a mark sent at the end of time", [](auto& p) { return markOf(p, [](auto& m) { m.wallNs = kMost; }); }},
        {"a mark sent at the start of time", [](auto& p) { return markOf(p, [](auto& m) { m.wallNs = kLeast; }); }},
        {"a mark sent before the clocks began", [](auto& p) { return markOf(p, [](auto& m) { m.wallNs = -1; }); }},
        {"a mark at the fastest rate there is", [](auto& p) { return markOf(p, [](auto& m) { m.fps = kHuge; }); }},
        {"a mark at a rate below nothing", [](auto& p) { return markOf(p, [](auto& m) { m.fps = -kHuge; }); }},
        {"a parked mark on a frame before the clip",
         [](auto& p) {
             // A sound parked mark pauses the Backup and parks it on the mark's frame; this one
             // must do neither.
             return markOf(p, [](auto& m) {
                 m.frame = -1'000'000;
                 m.playing = false;
                 m.paused = true;
             });
         }},
        {"a mark naming a clip before the first", [](auto& p) { return markOf(p, [](auto& m) { m.clipIndex = -1; }); }},
    };
    for (const Hostile& hostile : hostiles) {
        SCOPED_TRACE(hostile.name);
        // A new pair for each case, so no correction or quiet time carries over from the one
        // before.
        SteppedFollowPair pair;
        pair.playBoth();
        const std::vector<std::string> before = pair.backup.player->commands();

        pair.backup.mirror.handle(hostile.message(pair));
        // At two marks a second about four sound ones follow, so a delayed reaction, or a cut that
        // needs two marks in a row, would show as well.
        pair.advance(2s);
        EXPECT_EQ(pair.backup.player->commands(), before);
        EXPECT_TRUE(pair.primary.player->running());
        EXPECT_TRUE(pair.backup.player->running());
        EXPECT_LE(std::abs(pair.backup.player->frame() - pair.primary.player->frame()), 1);

        // And it still follows.
        log::Recorder log;
        // Five frames is beyond the one-frame tolerance, so only a correction can satisfy the last
        // check: two marks take about 1 s and the cut shows its frame 350 ms later, well within
        // the 4 s.
        pair.backup.player->slip(5);
        pair.advance(4s);
        EXPECT_FALSE(log.linesTagged("[SYNC-VERIFY]").empty());
        EXPECT_LE(std::abs(pair.backup.player->frame() - pair.primary.player->frame()), 1);
    }
}

}  // namespace
}  // namespace orvelo
