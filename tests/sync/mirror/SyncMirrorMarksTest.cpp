// Frame marks: the Primary's playhead twice a second, and the Backup's corrective cuts,
// joins and parking that keep it on the Primary's frame; and the requests that switch the
// Backup between following and local control.

#include "RelayWorld.h"

#include "log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::kMs;
using test::kPause;
using test::kPlay;
using test::RelayWorld;
using Case = OSCCommand::Case;

OSCCommand gotoSeconds(double seconds) { return OSCCommand::withNumber(Case::gotoSeconds, seconds); }

// A Backup playing frame 1000 of clip 1 at 25 fps, far from the clip's end.
struct PlayingBackup : RelayWorld {
    // The end at frame 5000 is 4000 frames or 160 s away, so the rule about the clip's end stays
    // out of the way unless a test moves it.
    PlayingBackup() : RelayWorld(SyncRole::backup) { sample = MirrorMarkSample{1000, 25, true, false, 5000}; }
};

// The Primary's mark, sent `ageMs` ago from `frame`; clip 1 unless told.
SyncMessage::FrameMark markOf(const RelayWorld& backup, std::int64_t frame, double ageMs, bool playing = true,
                              std::optional<qint64> clip = 1) {
    // Ageing the mark is how an error is made: a Primary at frame 1000, 200 ms ago, is now at
    // 1005, so a Backup on frame 1000 is 5 frames behind. A mark that is not playing is sent as
    // paused.
    return SyncMessage::FrameMark{frame, backup.wallNow() - std::int64_t(ageMs * kMs), 25, playing, clip, !playing};
}

void sendMark(RelayWorld& backup, const SyncMessage::FrameMark& mark) { backup.mirror.handle(SyncMessage{mark}); }

TEST(SyncMirrorMarks, ABackupOffByMoreThanOneAndAHalfFramesOnTwoMarksInARowCutsToTheGridAhead) {
    struct OffCase {
        const char* name;
        double ageMs;  // the Backup is behind by 25 fps × age
        bool cut;
    };
    // At 25 fps, 56 ms are 1.4 frames and 64 ms are 1.6, one on each side of the limit of 1.5.
    for (const OffCase& c : {OffCase{"1.4 frames behind", 56, false}, OffCase{"1.6 frames behind", 64, true}}) {
        SCOPED_TRACE(c.name);
        PlayingBackup backup;
        log::Recorder log;
        sendMark(backup, markOf(backup, 1000, c.ageMs));
        EXPECT_TRUE(backup.delivered.empty()) << "one mark is never enough";
        backup.advance(500ms);
        // The mark's time is taken from the clock after the step, so it has the same age and gives
        // the same error as the first.
        sendMark(backup, markOf(backup, 1000, c.ageMs));
        if (!c.cut) {
            EXPECT_TRUE(backup.delivered.empty());
            continue;
        }
        // The frame the Primary shows 350 ms from now: 25 × 0.414 s past its mark's frame.
        EXPECT_TRUE(log.contains("[SYNC-VERIFY] backup off by -1.6 frames — corrective cut to frame 1010"));
        ASSERT_EQ(backup.delivered.size(), 1u);
        // 1000 + 25 × 0.414 is 1010.35, rounded to frame 1010. The command takes seconds, so it is
        // sent as 1010 / 25 = 40.4 s.
        EXPECT_EQ(backup.delivered[0].command, gotoSeconds(1010.0 / 25));
        EXPECT_EQ(backup.delivered[0].seekGateNs, backup.now() + 350 * kMs);
    }
}

// Starting the seek early would freeze the picture longer than needed, and starting it late would
// miss the instant. The start is therefore counted back from the instant by the player's own seek
// time.
TEST(SyncMirrorMarks, ACutStartsItsSeekOnlyAsLongBeforeItsInstantAsThePlayersSeeksTake) {
    // The picture holds from the seek's start until its frame shows: the seek starts its time
    // and a frame (40 ms) before the instant, which comes no sooner than a seek can make it.
    struct SeekCase {
        const char* name;
        std::int64_t seekMs;
        std::int64_t startsInMs;  // after the mark
        std::int64_t showsInMs;
    };
    // With a 100 ms seek, 350 - 100 - 40 leaves 210 ms to wait. With 700 ms, the seek and its
    // frame need 740 ms, more than the lead of 350, so it starts at once and the instant moves out
    // to 740.
    const SeekCase cases[] = {
        {"no seek made yet: at once, with the whole lead", 0, 0, 350},
        {"a quick seek starts late in the lead", 100, 210, 350},
        {"a seek longer than the lead moves the instant on", 700, 0, 740},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingBackup backup;
        backup.sample.seekNs = c.seekMs * kMs;
        sendMark(backup, markOf(backup, 1000, 200));
        const std::int64_t markedAt = backup.now();
        // Both marks are sent without a step in between, so the decision falls exactly at the
        // instant noted above.
        sendMark(backup, markOf(backup, 1000, 200));
        // Steps in tens of milliseconds and looks before each step, so a seek that starts too
        // early fails here with its time.
        for (std::int64_t ms = 0; ms < c.startsInMs; ms += 10) {
            ASSERT_TRUE(backup.delivered.empty()) << "the seek started " << ms << " ms in";
            backup.advance(10ms);
        }
        ASSERT_EQ(backup.delivered.size(), 1u);
        EXPECT_EQ(backup.delivered[0].atLocalNs, markedAt + c.startsInMs * kMs);
        EXPECT_EQ(backup.delivered[0].seekGateNs, markedAt + c.showsInMs * kMs);
        // Where the Primary is at the instant: 25 fps × (age + the wait) past its mark's frame.
        EXPECT_EQ(backup.delivered[0].command, gotoSeconds(std::round(1000 + 25 * (200 + c.showsInMs) / 1000.0) / 25));
    }
    {
        SCOPED_TRACE("a seek that lands only after the next judgement is not made");
        PlayingBackup backup;
        // The seek and its frame would take 3040 ms, longer than the 3 s that pass after a cut
        // before marks are judged again.
        backup.sample.seekNs = 3000 * kMs;
        for (int i = 0; i < 3; ++i) sendMark(backup, markOf(backup, 1000, 200));
        // Goes past those 3040 ms, so a seek that was only put off would show up as well.
        backup.advance(4s);
        EXPECT_TRUE(backup.delivered.empty());
    }
    {
        SCOPED_TRACE("a relayed command before the seek's start leaves the cut undone");
        PlayingBackup backup;
        // A seek of 100 ms leaves a wait of 210 ms, and the relayed pause falls into it. With no
        // seek time the cut would have run at once.
        backup.sample.seekNs = 100 * kMs;
        sendMark(backup, markOf(backup, 1000, 200));
        sendMark(backup, markOf(backup, 1000, 200));
        backup.mirror.deliverScheduled(kPause);
        backup.advance(1s);
        // The pause is the only command the player got: the waiting cut was given up, as its
        // target was reckoned for a Primary that plays on.
        ASSERT_EQ(backup.delivered.size(), 1u);
        EXPECT_EQ(backup.delivered[0].command, kPause);
    }
}

TEST(SyncMirrorMarks, ACutLandsOnTheOutputsFrameGridWhenItCanAlign) {
    PlayingBackup backup;
    // The grid is offered the lead of 350 ms and moves the instant to 360, the next one it can
    // align to. It answers on the wall clock, while the seek gate below is on the local clock.
    backup.onGrid = [&backup](double leadMs) {
        EXPECT_EQ(leadMs, 350);
        return backup.wallNow() + 360 * kMs;
    };
    sendMark(backup, markOf(backup, 1000, 80));
    sendMark(backup, markOf(backup, 1000, 80));
    ASSERT_EQ(backup.delivered.size(), 1u);
    // The frame is reckoned for the instant the grid gave: 1000 + 25 × (0.08 + 0.36) = 1011.
    EXPECT_EQ(backup.delivered[0].command, gotoSeconds(1011.0 / 25));
    EXPECT_EQ(backup.delivered[0].seekGateNs, backup.now() + 360 * kMs);
}

TEST(SyncMirrorMarks, MarksAreNotJudgedNearTheClipsEndOrWhileARelayedCommandSettles) {
    {
        SCOPED_TRACE("2.5 s before the end");
        PlayingBackup backup;
        // 62 frames are left, 2.48 s at 25 fps. The 200 ms marks are 5 frames off and would lead
        // to a cut anywhere else in the clip.
        backup.sample.endFrame = 1062;
        for (int i = 0; i < 3; ++i) sendMark(backup, markOf(backup, 1000, 200));
        EXPECT_TRUE(backup.delivered.empty());
    }
    {
        SCOPED_TRACE("a relay 2 s ago");
        PlayingBackup backup;
        backup.mirror.deliverScheduled(kPause);
        backup.delivered.clear();
        backup.advance(2000ms);
        // At 2.0 s the mark is not merely too early to act on: it does not count as the first of
        // two either, so the mark at 2.1 s is the first and the one at 2.2 s makes the cut.
        sendMark(backup, markOf(backup, 1000, 200));  // not judged
        backup.advance(100ms);
        sendMark(backup, markOf(backup, 1000, 200));  // the first that counts
        EXPECT_TRUE(backup.delivered.empty());
        backup.advance(100ms);
        sendMark(backup, markOf(backup, 1000, 200));
        EXPECT_EQ(backup.delivered.size(), 1u);
    }
}

// A player that reports its frame with a fixed bias would be cut again and again without gain. The
// pause therefore doubles from 3 s to 6 s when a cut changed nothing, and goes back to 3 s when
// one worked.
TEST(SyncMirrorMarks, ACutThatDoesNotMoveTheErrorDoublesThePauseBeforeTheNextAndOneThatWorksResetsIt) {
    PlayingBackup backup;
    sendMark(backup, markOf(backup, 1000, 200));
    sendMark(backup, markOf(backup, 1000, 200));
    ASSERT_EQ(backup.delivered.size(), 1u);

    // The player reports the same error after the cut: a bias of its reporting, not drift.
    log::Recorder log;
    // Just past the 3 s pause, when the next mark is used to judge the cut. The sample has not
    // moved, so the error is -5 frames as before.
    backup.advance(3100ms);
    sendMark(backup, markOf(backup, 1000, 200));
    EXPECT_TRUE(
        log.contains("[SYNC-VERIFY] corrective cut did not move the error (-5.0 → -5.0 frames) — reporting "
                     "bias, not drift; next cut no sooner than 6 s"));
    backup.advance(2800ms);
    // 5.9 s after the cut, still inside the doubled pause: without the doubling this mark would be
    // judged.
    sendMark(backup, markOf(backup, 1000, 200));
    EXPECT_EQ(backup.delivered.size(), 1u);
    // Now 6.1 s have passed, and two marks in a row are again enough for a cut.
    backup.advance(200ms);
    sendMark(backup, markOf(backup, 1000, 200));
    sendMark(backup, markOf(backup, 1000, 200));
    EXPECT_EQ(backup.delivered.size(), 2u);

    // A verification that finds the error gone sets the pause back to 3 s: a later cut that
    // does not move the error doubles it to 6 s again, not 12.
    backup.advance(6100ms);
    // A mark of age 0 from the Backup's own frame gives an error of 0, so the second cut counts as
    // one that worked.
    sendMark(backup, markOf(backup, 1000, 0));
    // This wait is longer than 3 s but shorter than 6, so the third cut is possible only if the
    // pause really was set back.
    backup.advance(3100ms);
    sendMark(backup, markOf(backup, 1000, 200));
    sendMark(backup, markOf(backup, 1000, 200));
    EXPECT_EQ(backup.delivered.size(), 3u);
    log.clear();
    backup.advance(3100ms);
    sendMark(backup, markOf(backup, 1000, 200));
    EXPECT_TRUE(
        log.contains("[SYNC-VERIFY] corrective cut did not move the error (-5.0 → -5.0 frames) — reporting "
                     "bias, not drift; next cut no sooner than 6 s"));
}

TEST(SyncMirrorMarks, AnErrorOfThirtySecondsOrMoreIsCorrectedOnlyWhenTheMarkNamesItsClip) {
    for (const bool namesClip : {false, true}) {
        SCOPED_TRACE(namesClip ? "names its clip" : "names no clip");
        PlayingBackup backup;
        // 1000 frames at 25 fps are 40 s, above the limit of 30. An error that large may well mean
        // that the two machines are on different clips, and only a named clip rules that out.
        backup.sample.frame = 0;
        const auto clip = namesClip ? std::optional<qint64>(1) : std::nullopt;
        sendMark(backup, markOf(backup, 1000, 0, true, clip));
        sendMark(backup, markOf(backup, 1000, 0, true, clip));
        EXPECT_EQ(backup.delivered.size(), namesClip ? 1u : 0u);
    }
}

TEST(SyncMirrorMarks, ABackupParksWhereTheParkedPrimaryParks) {
    struct ParkCase {
        const char* name;
        std::int64_t backupFrame;
        bool backupPlaying;
        std::int64_t primaryFrame;
        // Marks sent before the Backup acts (0: never), and what it runs then.
        int marksToAct;
        std::string line;
        std::vector<OSCCommand> commands;
    };
    // A parked Backup lets a difference of one frame stand and needs two marks for three frames,
    // while a playing one acts on the first mark. Frame 1200 at 25 fps is 48 s.
    const std::vector<ParkCase> cases = {
        {"Backup playing",
         1000,
         true,
         1200,
         1,
         "[SYNC-JOIN] primary parked on frame 1200 — pausing and parking here too",
         {kPause, gotoSeconds(48.0)}},
        {"parked a frame apart", 1200, false, 1201, 0, "", {}},
        {"parked three frames apart",
         1200,
         false,
         1203,
         2,
         "[SYNC-JOIN] primary parked on frame 1203 — parking here too",
         {gotoSeconds(1203.0 / 25)}},
    };
    for (const ParkCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingBackup backup;
        backup.sample = MirrorMarkSample{c.backupFrame, 25, c.backupPlaying, !c.backupPlaying, 5000};
        log::Recorder log;
        // Ends at the mark on which the Backup should act, and each mark before it must run
        // nothing. With 0 the loop never ends early, so all three marks are checked for silence.
        for (int sent = 1; sent <= 3; ++sent) {
            sendMark(backup, markOf(backup, c.primaryFrame, 0, false));
            if (sent == c.marksToAct) break;
            EXPECT_TRUE(backup.delivered.empty()) << "after mark " << sent;
        }
        if (c.marksToAct == 0) continue;
        EXPECT_TRUE(log.contains(c.line));
        // The order matters: the pause comes before the seek, so that the player does not run on
        // from the frame it was sent to.
        EXPECT_EQ(backup.deliveredCommands(), c.commands);
    }
}

// A Backup that is not playing the Primary's clip cannot be put right by a cut. It cues the frame
// the Primary will reach and holds the play behind a gate until then, and one mark is enough for
// that.
TEST(SyncMirrorMarks, AParkedOrOtherClipBackupJoinsThePlayingPrimaryAheadThroughItsStartGate) {
    struct JoinCase {
        const char* name;
        std::optional<qint64> backupClip;
        bool backupPlaying;
        std::string line;
        std::vector<OSCCommand> commands;
        std::int64_t startInNs;
    };
    // The frame follows from the lead: 100 + 25 × 1.5 is 137.5, rounded to 138, when another clip
    // has to be loaded, and 100 + 25 × 0.8 is 120 on the same clip, where no load is needed and
    // the lead is shorter.
    const std::vector<JoinCase> cases = {
        {"parked on clip 2, Primary on clip 4",
         2,
         false,
         "[SYNC-JOIN] primary playing (clip 4), we are parked (off by -100 frames) — cueing frame 138, starting in "
         "1500 ms",
         {OSCCommand::withInteger(Case::loadIndex, 4), gotoSeconds(138.0 / 25), kPlay},
         1500 * kMs},
        {"playing clip 2, Primary on clip 4",
         2,
         true,
         "[SYNC-JOIN] primary playing (clip 4), we are on another clip (off by -100 frames) — cueing frame 138, "
         "starting in 1500 ms",
         {OSCCommand::withInteger(Case::loadIndex, 4), gotoSeconds(138.0 / 25), kPlay},
         1500 * kMs},
        {"parked on the same clip",
         4,
         false,
         "[SYNC-JOIN] primary playing, we are parked (off by -100 frames) — cueing frame 120, starting in 800 ms",
         {gotoSeconds(120.0 / 25), kPlay},
         800 * kMs},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        RelayWorld backup(SyncRole::backup);
        backup.clipIndex = c.backupClip;
        backup.sample = MirrorMarkSample{0, 25, c.backupPlaying, !c.backupPlaying, 5000};
        log::Recorder log;
        sendMark(backup, markOf(backup, 100, 0, true, 4));
        EXPECT_TRUE(log.contains(c.line));
        // Load, seek and play must come in this order, since the seek is meant for the clip just
        // loaded and the play for the frame just cued.
        EXPECT_EQ(backup.deliveredCommands(), c.commands);
        ASSERT_FALSE(backup.delivered.empty());
        // The start gate is carried by the play, the last command. With the wrong instant there,
        // the right frame would still start out of step.
        EXPECT_EQ(backup.delivered.back().playGateNs, backup.now() + c.startInNs);
    }
}

TEST(SyncMirrorMarks, MarksAreIgnoredUnderLocalControlOrADelayedFollow) {
    {
        PlayingBackup backup;
        backup.mirror.setLocalControl(true);
        for (int i = 0; i < 3; ++i) sendMark(backup, markOf(backup, 1000, 200));
        EXPECT_TRUE(backup.delivered.empty());
    }
    {
        PlayingBackup backup;
        SyncMessage::Relay delayed;
        delayed.cmd = kPause;
        // A follow with a delay is meant to be behind the Primary, so marks would see that
        // distance as an error and cut it away.
        delayed.behindSec = 1;
        backup.mirror.handle(SyncMessage{delayed});
        // Waits out the 1 s delay and the time a relayed command needs to settle, so that neither
        // of them can be the reason for the silence below.
        backup.advance(5s);
        backup.delivered.clear();
        for (int i = 0; i < 3; ++i) sendMark(backup, markOf(backup, 1000, 200));
        EXPECT_TRUE(backup.delivered.empty());
    }
}

TEST(SyncMirrorMarks, HostileNumbersInAMarkRunNothing) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::int64_t frame : {kMax, kMin, std::int64_t(1000)}) {
        for (const std::int64_t wallNs : {kMax, kMin, std::int64_t(0)}) {
            for (const double fps : {nan, inf, 1e300, 25.0}) {
                // Each bad value is tried with a playing and a parked mark, since these lead to
                // different reckonings: a join needs the mark's age, while parking takes the frame
                // as it is.
                for (const bool playing : {true, false}) {
                    // A parked Primary's frame needs no time: that mark is sound whenever it was sent.
                    if (frame == 1000 && fps == 25.0 && !playing) continue;
                    SCOPED_TRACE(testing::Message() << frame << " " << wallNs << " " << fps << " " << playing);
                    PlayingBackup backup;
                    // The Backup is in the opposite state and on another clip, so a mark with
                    // sound numbers would make it act. Without that, the empty list would prove
                    // nothing.
                    backup.sample.playing = !playing;
                    backup.clipIndex = 2;
                    const SyncMessage::FrameMark mark{frame, wallNs, fps, playing, 1, !playing};
                    // Three marks are more than the two that a correction needs at most, so a rule
                    // that waits for a second mark is reached too.
                    for (int i = 0; i < 3; ++i) sendMark(backup, mark);
                    EXPECT_TRUE(backup.delivered.empty());
                }
            }
        }
    }
}

TEST(SyncMirrorMarks, APrimaryMarksEveryTickWhilePlayingAndEveryTwoSecondsWhileParked) {
    RelayWorld primary(SyncRole::primary);
    primary.linkUp();
    primary.sample = MirrorMarkSample{500, 25, true, false, 5000};
    primary.clipIndex = 3;
    primary.advance(500ms);
    ASSERT_EQ(primary.marks().size(), 1u);
    const SyncMessage::FrameMark mark = primary.marks()[0];
    EXPECT_EQ(mark.frame, 500);
    EXPECT_EQ(mark.wallNs, primary.wallNow());
    EXPECT_EQ(mark.fps, 25);
    EXPECT_TRUE(mark.playing);
    EXPECT_EQ(mark.clipIndex, 3);
    EXPECT_EQ(mark.paused, false);
    primary.advance(1000ms);
    // A tick comes every 500 ms, so one second adds two marks to the first.
    EXPECT_EQ(primary.marks().size(), 3u);

    // Parked: every fourth tick.
    primary.sample = MirrorMarkSample{500, 25, false, true, 5000};
    primary.advance(4000ms);
    // 4 s are eight ticks, and with one mark for every fourth that makes two more, five in all.
    EXPECT_EQ(primary.marks().size(), 5u);
    EXPECT_EQ(primary.marks().back().paused, true);

    // A Backup that starts mirroring gets a parked mark at once.
    primary.engine.setPeerMirroring(false);
    primary.advance(500ms);
    // Counted after a tick with mirroring off, so that the one mark added below belongs to the
    // tick after it came on. A Backup that has just joined would otherwise wait up to 2 s to learn
    // where to park.
    const std::size_t before = primary.marks().size();
    primary.engine.setPeerMirroring(true);
    primary.advance(500ms);
    EXPECT_EQ(primary.marks().size(), before + 1);

    // Shuttling, or a clip without a usable rate: no marks.
    primary.sample = MirrorMarkSample{500, 25, false, false, 5000};
    // Neither playing nor paused: the playhead moves, but not at the clip's rate, so a frame
    // carried forward by a mark's age would be wrong.
    primary.advance(4000ms);
    primary.sample = MirrorMarkSample{500, 1, true, false, 5000};
    primary.advance(4000ms);
    // Neither of the two 4 s waits added a mark, though each was long enough for eight ticks.
    EXPECT_EQ(primary.marks().size(), before + 1);
}

TEST(SyncMirrorMarks, ThePrimaryAsksItsBackupToFollowOrStopOnlyWhenThePeerUnderstands) {
    RelayWorld primary(SyncRole::primary);
    // 166 is refused and 167 accepted, so the limit lies exactly between them. An older peer gets
    // no message at all, only a log line here.
    primary.engine.setPeerBuild(166);
    log::Recorder log;
    primary.mirror.requestMirrorFromPrimary();
    EXPECT_TRUE(log.contains("[SYNC-RELAY] peer build too old for mirrorControl — update it"));
    EXPECT_TRUE(primary.sent.empty());

    primary.engine.setPeerBuild(167);
    primary.mirror.requestMirrorFromPrimary();
    primary.mirror.requestStopMirroring();
    EXPECT_TRUE(log.contains("[SYNC-RELAY] requesting backup to mirror"));
    EXPECT_TRUE(log.contains("[SYNC-RELAY] requesting backup to STOP mirroring"));
    ASSERT_EQ(primary.sent.size(), 2u);
    // Both requests are the same message and differ only in this flag, true to follow and false to
    // stop.
    EXPECT_TRUE(std::get<SyncMessage::MirrorControl>(primary.sent[0].payload).follow);
    EXPECT_FALSE(std::get<SyncMessage::MirrorControl>(primary.sent[1].payload).follow);

    // A Backup asks nothing.
    RelayWorld backup(SyncRole::backup);
    backup.mirror.requestMirrorFromPrimary();
    EXPECT_TRUE(backup.sent.empty());
}

TEST(SyncMirrorMarks, TheBackupFollowsOrTakesLocalControlAsThePrimaryAsks) {
    RelayWorld backup(SyncRole::backup);
    backup.mirror.setLocalControl(true);
    // Starts with the offer to follow again still open, to show that the Primary's request settles
    // it along with local control.
    backup.mirror.setRejoinPending(true);
    EXPECT_FALSE(backup.mirror.isFollowingPrimary());
    log::Recorder log;
    backup.mirror.handle(SyncMessage{SyncMessage::MirrorControl{true}});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] primary asked mirrorControl(1)"));
    EXPECT_FALSE(backup.mirror.localControl());
    EXPECT_FALSE(backup.mirror.rejoinPending());
    EXPECT_TRUE(backup.mirror.isFollowingPrimary());

    backup.mirror.handle(SyncMessage{SyncMessage::MirrorControl{false}});
    EXPECT_TRUE(log.contains("[SYNC-RELAY] primary asked mirrorControl(0)"));
    EXPECT_TRUE(backup.mirror.localControl());
    EXPECT_FALSE(backup.mirror.isFollowingPrimary());

    // A Primary ignores the request.
    RelayWorld primary(SyncRole::primary);
    // The same message that makes a Backup follow has no effect here, as a Primary has no one to
    // follow.
    primary.mirror.handle(SyncMessage{SyncMessage::MirrorControl{true}});
    EXPECT_FALSE(primary.mirror.isFollowingPrimary());

    // The link lost while following: local control, with the offer to follow again.
    backup.mirror.handle(SyncMessage{SyncMessage::MirrorControl{true}});
    // The Backup has to be following when the link goes, which is why it is asked to follow again
    // first: after the stop above it was already under local control.
    backup.linkDown();
    EXPECT_TRUE(backup.mirror.localControl());
    EXPECT_TRUE(backup.mirror.rejoinPending());
}

}  // namespace
}  // namespace orvelo
